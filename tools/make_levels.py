#!/usr/bin/env python3
"""Writes the 25 level scenes assets/scenes/1.json ... 25.json.

A level is a run along +z across islands over water:

  start island (stands) -> gap -> island -> gap -> ... -> finish island -> score blocks

* Islands are road boxes (layer and tag "Road", navigation area 31) with a top at 0.
* A gap is water crossed by paving: a navigation lane (area 31) with NO collider, so a
  racer over it is off the road and lays bricks.
* A bay is a gap that can also be walked around: a road arm at one side joins the two
  islands, and a "ShortCut" strip (area 4) runs straight across the water. Robots walk
  around unless they stand on the strip's start with enough bricks to pave it.
* Brick spawners lie on the islands before the gaps: one on the racing line and, from
  level 3 on, one beside it for a detour. Pickups, portal doors and ball hazards on
  moving loops come in step by step.
* The finish island holds the finish point, the "End" line, the podium stands, and
  beyond its far edge the row of score blocks over water.

Difficulty grows with the level number: longer gaps, fewer bricks, more balls and
shortcuts, more racers (the match controller's count, capped by the stands).

Deterministic: the only randomness is random.Random(level), so a run always writes
the same files. Standard library only.

Usage: tools/make_levels.py [output folder]   (default: assets/scenes next to tools/)
"""
import json
import math
import os
import random
import sys

LEVEL_COUNT = 25

# Paving: a racer paving at 12 units/s lays a 4-unit brick about every 3 units.
METRES_PER_BRICK = 3.0

# Layout values (units).
MAX_ISLAND = 50.0      # longest island
START_ISLAND = 44      # longest start island: the first gap comes within 5 s of the start
MIN_FIRST_GAP = 8.0    # first gap from level 4: longer than a brickless hop (about 6.5)
MAX_FIRST_GAP = 12.0   # and at most this
ARM_OFF = 4.0          # water between an island and a bay's arm
JOIN_LEN = 4.0         # length along the course of the road joining a bay's arm
SHORTCUT_BEFORE = 5.0  # a shortcut strip starts this far before the bay's water
SHORTCUT_AFTER = 1.5   # and ends this far on the far island
SHORTCUT_WIDTH = 10.0  # strip width, at most the island's
FLANK_CLEAR = 1.4      # from a player's stand to the nearest column of the start spawner
LEFT_EXTRA_CLEAR = 1.0 # more room left of the row: robots coming from the right pave towards the lane at a slant
LEFT_START_UNTIL = 10  # start spawners left of the row up to this level
EARLY_START_X = {1: -7.0, 2: -7.0, 3: -5.0}  # start spawners' middle in levels 1-3: ahead of stands 0-1
RIM = 3.5              # road beside the start spawner: room to turn
BRICK_PITCH_X = 1.2    # spawner columns
BRICK_PITCH_Z = 1.0    # spawner rows
RACER_RADIUS = 0.4     # a racer's footprint
SCORE_LEN = 3.0        # a score block along the course
SCORE_WATER = 2.0      # water between two score blocks
SCORE_LAST_WIDTH = 4.0 # the last (narrowest) score block


def r2(v):
    """Rounds to 2 decimals and drops -0.0 so the files stay stable and tidy."""
    v = round(float(v), 2)
    return 0.0 if v == 0 else v


def vec(*xs):
    return [r2(x) for x in xs]


class Scene:
    """Collects the objects of one scene file and hands out the file-local ids."""

    def __init__(self):
        self.objects = []
        self.next_id = 1

    def new_id(self):
        i = self.next_id
        self.next_id += 1
        return i

    def add(self, node):
        self.objects.append(node)
        return node


def box_mesh(size, offset, material=None, color=None, mesh="cube"):
    m = {"type": "MeshRenderer", "mesh": mesh, "offset": vec(*offset), "size": vec(*size)}
    if material:
        m["material"] = material
    if color:
        m["color"] = vec(*color)
    return m


def road(name, x0, x1, z0, z1, material="road"):
    """A walkable road box from (x0, z0) to (x1, z1), top at height 0."""
    w, l = x1 - x0, z1 - z0
    return {
        "name": name, "tag": "Road", "layer": "Road",
        "pos": vec((x0 + x1) / 2, 0, (z0 + z1) / 2),
        "components": [
            {"type": "BoxCollider", "center": vec(0, -0.5, 0), "size": vec(w, 1, l)},
            {"type": "NavMeshSurface", "area": 31, "center": vec(0, -0.1, 0), "size": vec(w, 0.2, l)},
            box_mesh((w, 1, l), (0, -0.5, 0), material=material),
        ],
        "children": [
            # The beach under the road's rim: looks only, no collider.
            {"name": "Beach", "components": [box_mesh((w + 1.6, 1, l + 1.6), (0, -0.62, 0), material="sand")]}
        ],
    }


def lane(name, x, z0, z1, width):
    """Navigation over a gap: walkable for the planner, no floor for the racers."""
    return {
        "name": name, "pos": vec(x, 0, (z0 + z1) / 2),
        "components": [{"type": "NavMeshSurface", "area": 31, "center": vec(0, -0.1, 0),
                        "size": vec(width, 0.2, z1 - z0)}],
    }


class Island:
    def __init__(self, name, x, z0, z1, width):
        self.name, self.x, self.z0, self.z1, self.width = name, x, z0, z1, width

    @property
    def x0(self):
        return self.x - self.width / 2

    @property
    def x1(self):
        return self.x + self.width / 2


def spawner(sc, name, x, z, cols, rows, loop_time):
    bricks = []
    for r in range(rows):
        for c in range(cols):
            bricks.append({"name": "Brick", "template": "model/Brick",
                           "pos": vec((c - (cols - 1) / 2) * BRICK_PITCH_X, 0, (r - (rows - 1) / 2) * BRICK_PITCH_Z)})
    return sc.add({"name": name, "pos": vec(x, 0, z),
                   "components": [{"type": "BrickMaker", "loopTime": r2(loop_time)}],
                   "children": bricks})


def tree(x, z, height, rnd, side):
    """A palm: a trunk and a crown. Looks only.

    It leans out over the water (side -1: the island's left rim, +1: the right), so
    that its crown does not come between the chase camera and a racer on the rim."""
    rnd.randrange(0, 360, 15)  # the old turn, drawn so that the later layout stays the same
    return {"name": "Palm", "pos": vec(x, 0, z), "rot": vec(0, 0, -side * 14),
            "children": [
                {"name": "Trunk", "components": [box_mesh((0.35, height / 2, 0.35), (0, height / 2, 0),
                                                          color=(0.55, 0.38, 0.2, 1), mesh="cylinder")]},
                {"name": "Crown", "components": [box_mesh((2.0, 0.55, 2.0), (0, height, 0),
                                                          color=(0.2, 0.62, 0.25, 1), mesh="sphere")]},
            ]}


def racers(n):
    """The racers of level n (the match controller's count, capped by the stands)."""
    return min((n - 1) // 2 + 4, 8 if n < 15 else 10)


def params(n):
    """What level n asks of the racers."""
    p = {}
    p["gaps"] = 2 if n <= 4 else 3 if n <= 9 else 4 if n <= 16 else 5
    p["gap"] = 7.0 if n == 1 else min(17.0, 7.0 + 0.42 * (n - 1))  # mean gap length, units
    p["length"] = 190 + 9 * n                                       # start line to finish, units
    p["line_rows"] = 6 if n <= 2 else 4 + n // 8                    # rows of the spawner on the line
    p["line_cols"] = 5 if n <= 2 or racers(n) >= 10 else 4
    p["start_cols"] = 6 if n <= 3 else 4                            # columns of the start spawners
    p["start_rows"] = 4 + racers(n) // 2                            # and rows of each of the two
    p["side"] = True                                              # a second spawner beside the line
    p["loop"] = 3.0 + 0.2 * n                                       # spawner refill interval, s
    p["line_shoes"] = 1 if n < 10 else 2 if n < 18 else 3          # shoes on the racing line
    p["pickups"] = 0 if n < 3 else 2 if n == 3 else 1 + n // 7
    p["bays"] = 0 if n < 4 else 1 if n < 12 else 2
    p["bay_gap"] = round((12.0 - 0.17 * (n - 4)) * 2) / 2           # water of a bay, units
    p["balls"] = 0 if n < 5 else 1 if n < 9 else 1 + (n - 5) // 5
    p["ball_speed"] = 3.5 + 0.12 * n
    p["doors"] = 0 if n < 6 else 1 if n < 16 else 2
    p["stands"] = 8 if n < 15 else 10
    p["bay_rows"] = 5 if n < 12 else 4                              # rows of the spawner before a bay
    return p


def build_level(n):
    rnd = random.Random(n)
    p = params(n)
    sc = Scene()

    # ---- per-level objects the game needs
    sc.add({"name": "GameMgr", "components": [
        {"type": "GameMgr", "testShortCut": False, "roleAngularSpeed": 720, "brickMakers": []}]})
    sc.add({"name": "UIMgr", "components": [{"type": "UIMgr"}]})
    sc.add({"name": "Canvas", "layer": "UI", "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1}]})
    sc.add({"name": "AudioMgr", "components": [{"type": "AudioMgr"}]})
    sc.add({"name": "Main Camera", "tag": "MainCamera", "pos": vec(0, 9, -12), "rot": vec(35, 0, 0),
            "components": [
                {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 400,
                 "backgroundColor": vec(0.55, 0.8, 0.95, 1)},
                {"type": "CameraMgr"},
                {"type": "CameraDepthTextureMode", "depthTextureMode": 2},
                {"type": "NormalsReplacementShader", "normalsShader": "Hidden/Normals"}]})
    sc.add({"name": "Sun", "rot": vec(50, -30, 0), "components": [
        {"type": "Light", "color": vec(1, 0.96, 0.88, 1), "intensity": 1.05, "ambient": vec(0.45, 0.52, 0.62, 1)}]})

    # ---- the islands along +z
    islands = []
    # Stands lie 2 units apart around x = 0; the player stands on one of the first
    # count - 1. The start spawner lies right of the straight runs from the player's
    # stands, so a player who does not steer gathers no brick and falls at the first
    # gap; the first gap's lane lies straight behind it, so the racing line runs
    # through it.
    # The player's stand is drawn from the low end of the row (stand 0 most often) and
    # the robots fill the stands to its right, so the side of the row decides who
    # reaches the start spawners first:
    # * levels 1-3: straight ahead of the leftmost stands, so a new player who runs
    #   straight or steers a little is among the first at the bricks;
    # * levels 4-10: left of the row, clear of the straight runs, so the player needs
    #   to steer but has the shorter way;
    # * from level 11: right of the row, where the robots come first.
    count = p["stands"]
    player_x1 = count - 3
    cols = p["start_cols"]
    if n <= 3:
        main_x = EARLY_START_X[n]
    elif n <= LEFT_START_UNTIL:
        main_x = -((count - 1) + FLANK_CLEAR + LEFT_EXTRA_CLEAR + (cols - 1) * BRICK_PITCH_X / 2)
    else:
        main_x = player_x1 + FLANK_CLEAR + (cols - 1) * BRICK_PITCH_X / 2
    width = 2 * max(count + 1, abs(main_x) + cols * BRICK_PITCH_X / 2 + RIM)
    fin_width = 20 if p["stands"] == 8 else 24
    # Island length: what the course length leaves after the gaps and the finish
    # island, at most MAX_ISLAND; the start island is shorter still, so that the first
    # spawner and the first gap come soon after the start.
    island_len = min(MAX_ISLAND, max(40.0, (p["length"] - 36 - p["gaps"] * p["gap"]) / p["gaps"]))
    start = Island("StartIsland", 0, -8, -8 + min(START_ISLAND, round(island_len + rnd.choice([-4, 0, 4]))), width)
    islands.append(start)
    bays = set()
    if p["bays"]:
        # Which gaps are bays: spread over the course, never the first gap of level 4 on.
        order = list(range(p["gaps"]))
        step = max(1, p["gaps"] // p["bays"])
        for k in range(p["bays"]):
            bays.add(min(p["gaps"] - 1, (k * step + (1 if p["gaps"] > 1 else 0)) % p["gaps"]))
        if n == 4:
            bays = {1}
        bays = set(sorted(bays)[: p["bays"]])
        del order
    gaps = []
    z = start.z1
    x = 0.0
    for g in range(p["gaps"]):
        if n == 1:
            glen = p["gap"]
        else:
            glen = max(6.0, p["gap"] + rnd.uniform(-2.0, 2.0))
        glen = round(glen * 2) / 2
        if g == 0 and n >= 4:
            # More than a brickless hop clears, and no more than the start spawners
            # give everybody bricks for.
            glen = min(max(glen, MIN_FIRST_GAP), MAX_FIRST_GAP)
        is_bay = g in bays
        if is_bay:
            # The shorter the bay, the fewer bricks a robot needs to dare the shortcut:
            # rarely in the early levels, often in the late ones.
            glen = p["bay_gap"]
        gaps.append((z, z + glen, is_bay))
        z += glen
        last = g == p["gaps"] - 1
        nx = 0.0 if last else r2(rnd.choice([-4, -2, 0, 2, 4]))
        if g == 0:
            nx = r2(main_x)  # the first island lies straight behind the main start spawner
        elif abs(nx - x) > 4:
            nx = x + (4 if nx > x else -4)
        iw = fin_width if last else rnd.choice([14, 16, 18])
        if is_bay:
            # Narrow islands on both sides of a bay keep the arm well to the side.
            iw = fin_width if last else 14
            nx = islands[-1].x
        ilen = 36 if last else round(island_len + rnd.choice([-4, 0, 4]))
        islands.append(Island("FinishIsland" if last else "Island%d" % (g + 1), nx, z, z + ilen, iw))
        z += ilen
        x = nx

    # Roads and lanes.
    for isl in islands:
        sc.add(road(isl.name, isl.x0, isl.x1, isl.z0, isl.z1))
    bay_list = []
    for g, (z0, z1, is_bay) in enumerate(gaps):
        a, b = islands[g], islands[g + 1]
        lo, hi = max(a.x0, b.x0), min(a.x1, b.x1)
        if not is_bay:
            lx = (lo + hi) / 2 if g > 0 else main_x
            sc.add(lane("Lane%d" % (g + 1), lx, z0 - 1, z1 + 1, min(5, hi - lo - 1)))
        else:
            side = 1 if (g + n) % 2 == 0 else -1
            bay_list.append((g, side))
            # The arm: a strip of land at one side, joined to both islands by connectors.
            edge = a.x1 if side > 0 else a.x0
            arm0 = edge + side * ARM_OFF
            arm1 = arm0 + side * 6
            ax0, ax1 = min(arm0, arm1), max(arm0, arm1)
            sc.add(road("Arm%d" % (g + 1), ax0, ax1, z0 - JOIN_LEN, z1 + 8))
            for label, isl_edge, jz0, jz1 in (("A", edge, z0 - JOIN_LEN, z0),
                                               ("B", b.x1 if side > 0 else b.x0, z1, z1 + 8)):
                cx0, cx1 = min(isl_edge, arm1) - 0.5, max(isl_edge, arm1) + 0.5
                sc.add(road("ArmJoin%s%d" % (label, g + 1), cx0, cx1, jz0, jz1))
            # The shortcut straight across the water on the arm's side: it starts on the
            # island where the robots' road line turns towards the arm (the short join
            # makes every line to the arm cross it) and ends just beyond the far edge.
            # A robot needs more than (length - 10) / 0.7 bricks to take it.
            sw = min(a.width, SHORTCUT_WIDTH)
            px = edge - side * sw / 2
            pz0, pz1 = z0 - SHORTCUT_BEFORE, z1 + SHORTCUT_AFTER
            length = pz1 - pz0
            sc.add({
                "name": "ShortCut%d" % (g + 1), "template": "model/ShortCut",
                "pos": vec(px, 0, (pz0 + pz1) / 2), "rot": vec(0, 0, 0),
                "scale": vec(sw / 4.0, 1, length / 7.0),
                "components": [{"type": "NavMeshSurface", "area": 4, "center": vec(0, -0.1, 0),
                                "size": vec(4, 0.2, 7)}],
            })

    # Water under everything.
    total = islands[-1].z1 + 60
    sc.add({"name": "Water", "template": "model/Water", "pos": vec(0, 0, (islands[0].z0 + total) / 2),
            "scale": vec(1.2, 1, (total - islands[0].z0 + 80) / 200.0)})

    # ---- start line
    stands, pads = [], []
    count = p["stands"]
    for i in range(count):
        sx = (i - (count - 1) / 2) * 2.0
        # Every descendant of "Stands" is a stand, so the pads lie beside them.
        stands.append({"name": "Stand%d" % i, "pos": vec(sx, 0, 0)})
        pads.append({"name": "Pad%d" % i, "pos": vec(sx, 0, -2), "components": [
            box_mesh((1.6, 0.04, 1.6), (0, 0.02, 0), color=(0.98, 0.82, 0.35, 1))]})
    sc.add({"name": "LevelStart", "pos": vec(0, 0, -2), "components": [{"type": "LevelStart"}],
            "children": [{"name": "Stands", "children": stands}]})
    sc.add({"name": "StandPads", "children": pads})
    sc.add({"name": "StartBanner", "pos": vec(0, 0, 4), "children": [
        {"name": "PostL", "components": [box_mesh((0.4, 4, 0.4), (-(count + 1), 2, 0), color=(0.95, 0.95, 0.95, 1))]},
        {"name": "PostR", "components": [box_mesh((0.4, 4, 0.4), (count + 1, 2, 0), color=(0.95, 0.95, 0.95, 1))]},
        {"name": "Bar", "components": [box_mesh((2 * count + 2.4, 0.8, 0.3), (0, 4, 0), material="finish")]}]})

    # ---- spawners, pickups, doors and balls on the islands
    makers = 0
    makers += 1
    # Two of them one behind the other on the racing line: whoever comes late to the
    # first still finds bricks on the second.
    rows = p["start_rows"]
    spawner(sc, "BrickMaker%d" % makers, main_x, start.z1 - 2 - rows * BRICK_PITCH_Z / 2, cols, rows,
            p["loop"])
    makers += 1
    spawner(sc, "BrickMaker%d" % makers, main_x, start.z1 - 5 - rows * BRICK_PITCH_Z * 1.5, cols, rows,
            p["loop"])
    for g, (z0, z1, is_bay) in enumerate(gaps):
        a, b = islands[g], islands[g + 1]
        lo, hi = max(a.x0, b.x0), min(a.x1, b.x1)
        lx = (lo + hi) / 2 if not is_bay else a.x
        rows, cols = p["line_rows"], p["line_cols"]
        if g == 0:
            continue  # the start spawners serve the first gap
        if is_bay:
            # On the arm's side, on the shortcut strip's start: a robot that walks
            # through it stands on the strip with its bricks.
            side = next(sd for gg, sd in bay_list if gg == g)
            edge = a.x1 if side > 0 else a.x0
            rows = p["bay_rows"]
            makers += 1
            spawner(sc, "BrickMaker%d" % makers, edge - side * (1.2 + (cols - 1) * BRICK_PITCH_X / 2),
                    z0 - 1 - rows * BRICK_PITCH_Z / 2, cols, rows, p["loop"])
        else:
            # On the racing line, just before the gap, where the racing lines have
            # closed in on the lane.
            makers += 1
            spawner(sc, "BrickMaker%d" % makers, lx, z0 - 2 - rows / 2, cols, rows, p["loop"])
        if n == 1:
            makers += 1
            spawner(sc, "BrickMaker%d" % makers, lx, z0 - 18, cols, 4, p["loop"])
        if p["side"]:
            side = rnd.choice([-1, 1])
            sx = max(a.x0 + 3, min(a.x1 - 3, lx + side * rnd.uniform(4.5, 6.0)))
            sz = max(a.z0 + 4, z0 - rnd.uniform(12, 18))
            makers += 1
            spawner(sc, "BrickMaker%d" % makers, sx, sz, 3, 3, p["loop"] + 1)

    kinds = ["model/PropShoes", "model/PropCloud", "model/PropBrickBuff"]
    mids = islands[1:-1] or islands[:1]
    # Shoes on the racing line of the first islands after the start: the racer that
    # takes a pair pulls ahead, so a race never ends in a dead heat; later levels
    # have more of them, so more rivals pull ahead.
    for isl in mids[:p["line_shoes"]]:
        sc.add({"name": "PropShoes", "template": kinds[0], "pos": vec(isl.x, 0, isl.z0 + (isl.z1 - isl.z0) * 0.3)})
    for k in range(p["pickups"]):
        isl = mids[k % len(mids)] if n != 3 else islands[k % 2]
        kind = kinds[(k + n) % 3] if n != 3 else kinds[k % 2 * 2]
        side = 1 if (k + n) % 2 else -1
        px = isl.x + side * min(isl.width / 2 - 2, 3.5)
        pz = isl.z0 + (isl.z1 - isl.z0) * (0.45 if k % 2 == 0 else 0.65)
        sc.add({"name": kind.split("/")[1], "template": kind, "pos": vec(px, 0, pz)})

    # Portal doors: a door at the side of an island, its exit on the island after next gap.
    door_hosts = [i for i in range(1, len(islands) - 2)] or [0]
    for k in range(p["doors"]):
        hi_ = door_hosts[(k * 2 + n) % len(door_hosts)]
        host, dest = islands[hi_], islands[hi_ + 1]
        side = -1 if (k + n) % 2 else 1
        dx = host.x + side * (host.width / 2 - 2)
        dz = host.z0 + (host.z1 - host.z0) * 0.45
        exit_id = sc.new_id()
        sc.add({"name": "DoorExit%d" % (k + 1), "id": exit_id,
                "pos": vec(dest.x + side * (dest.width / 2 - 3), 0, dest.z0 + 5)})
        sc.add({"name": "PortalDoor%d" % (k + 1), "template": "model/PortalDoor", "pos": vec(dx, 0, dz),
                "components": [{"type": "PortalDoor", "exit": {"ref": exit_id}}]})

    # Balls on loops across the racing line of an island.
    ball_hosts = islands[1:-1] or [islands[-1]]
    for k in range(p["balls"]):
        isl = ball_hosts[k % len(ball_hosts)]
        zc = isl.z0 + (isl.z1 - isl.z0) * (0.5 if k < len(ball_hosts) else 0.25)
        half = isl.width / 2 - 1.5
        ids = []
        points = []
        for j, (wx, wz) in enumerate([(-half, -2.5), (half, -2.5), (half, 2.5), (-half, 2.5)]):
            wid = sc.new_id()
            ids.append(wid)
            points.append({"name": "Waypoint%d" % j, "id": wid, "pos": vec(isl.x + wx, 0, zc + wz)})
        route_id = sc.new_id()
        sc.add({"name": "BallRoute%d" % (k + 1), "id": route_id,
                "components": [{"type": "LoopRoute", "smoothRoute": False,
                                "waypointList": [{"ref": i} for i in ids]}],
                "children": points})
        sc.add({"name": "Ball%d" % (k + 1), "template": "model/Ball", "pos": points[0]["pos"],
                "components": [{"type": "Fllow", "route": {"ref": route_id},
                                "speed": r2(p["ball_speed"] + 0.4 * k)}]})

    # Palms along island rims, clear of the racing line.
    for isl in islands:
        for j in range(2):
            side = -1 if j == 0 else 1
            tx = isl.x + side * (isl.width / 2 - 0.5)
            tz = isl.z0 + rnd.uniform(3, max(4, isl.z1 - isl.z0 - 3))
            sc.add(tree(tx, tz, rnd.uniform(2.5, 3.6), rnd, side))

    # ---- finish island
    fin = islands[-1]
    end_z = fin.z0 + 10
    end_id, podium_ids, score_ids = sc.new_id(), [], []
    children = [{"name": "EndPoint", "id": end_id, "pos": vec(0, 0, 0)}]
    # The painted line is a row of square tiles: the checker pattern is laid out per
    # mesh, so one long box would stretch its cells into stripes.
    tiles = max(1, round(fin.width / 1.2))
    tile_w = fin.width / tiles
    children.append({"name": "EndLine", "tag": "End", "pos": vec(0, 0, 0), "components": [
        {"type": "BoxCollider", "center": vec(0, 1, 0), "size": vec(fin.width, 2, 0.6), "isTrigger": True}],
        "children": [{"name": "Tile%d" % t, "pos": vec(-fin.width / 2 + (t + 0.5) * tile_w, 0, 0),
                      "components": [box_mesh((tile_w, 0.03, 1.2), (0, 0.015, 0), material="finish")]}
                     for t in range(tiles)]})
    # The podiums stand in one row across the island, 6 units past the line, with
    # road under every racer's footprint: places 1, 2, 3 ... alternate left and right
    # of the middle, nearest first.
    count = p["stands"]
    half = fin.width / 2 - RACER_RADIUS - 0.6
    pitch = min(2.4, 2 * half / (count - 1))
    slots = sorted(range(count), key=lambda j: (abs(j - (count - 1) / 2), j))
    for i in range(count):
        pid = sc.new_id()
        podium_ids.append(pid)
        px = (slots[i] - (count - 1) / 2) * pitch
        height = max(0.05, 0.6 - 0.12 * i)
        children.append({"name": "Podium%d" % i, "id": pid, "pos": vec(px, 0, 6), "rot": vec(0, 180, 0),
                         "children": [{"name": "Block", "components": [
                             box_mesh((1.5, height, 1.5), (0, -height / 2 + 0.02, 0),
                                      color=(1.0, 0.85, 0.3, 1) if i == 0 else (0.85, 0.87, 0.9, 1) if i == 1
                                      else (0.8, 0.55, 0.3, 1) if i == 2 else (0.6, 0.75, 0.9, 1))]}]})
    # The score blocks: a funnel over the water from the island's far edge. The first
    # is as wide as the finish line and joins the island, so a winner running straight
    # on from anywhere on the line reaches it; each next one is narrower, down to
    # SCORE_LAST_WIDTH around the middle, with a short hop of water between two.
    blocks = 10
    first = fin.z1 - end_z + SCORE_LEN / 2 - 0.05
    palette = [(1, 0.35, 0.3, 1), (1, 0.6, 0.2, 1), (1, 0.85, 0.2, 1), (0.55, 0.85, 0.3, 1),
               (0.3, 0.8, 0.7, 1), (0.3, 0.6, 0.95, 1), (0.55, 0.45, 0.95, 1), (0.85, 0.4, 0.9, 1),
               (0.95, 0.4, 0.6, 1), (1, 1, 1, 1)]
    for i in range(blocks):
        sid, vid = sc.new_id(), sc.new_id()
        score_ids.append(sid)
        bw = fin.width - (fin.width - SCORE_LAST_WIDTH) * i / (blocks - 1)
        children.append({
            "name": "Score%d" % i, "id": sid, "tag": "EndScore", "layer": "Road",
            "pos": vec(0, 0, first + i * (SCORE_LEN + SCORE_WATER)),
            "components": [
                {"type": "ScoreEnd", "visualPoint": {"ref": vid}},
                {"type": "BoxCollider", "center": vec(0, -0.5, 0), "size": vec(bw, 1, SCORE_LEN)},
                box_mesh((bw, 1, SCORE_LEN), (0, -0.5, 0), color=palette[i])],
            "children": [
                {"name": "View%d" % i, "id": vid, "pos": vec(0, 6, -8), "rot": vec(30, 0, 0)},
                {"name": "Label", "pos": vec(0, 1.2, 0), "components": [
                    {"type": "TextLabel3D", "fontSize": 60, "color": vec(1, 1, 1, 1)}]}]})
    sc.add({"name": "LevelEnd", "pos": vec(fin.x, 0, end_z),
            "components": [{"type": "LevelEnd", "endPoint": {"ref": end_id},
                            "stands": [{"ref": i} for i in podium_ids],
                            "scoreEnds": [{"ref": i} for i in score_ids]}],
            "children": children})
    return {"objects": sc.objects}


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.join(here, "..", "assets", "scenes")
    os.makedirs(out, exist_ok=True)
    for n in range(1, LEVEL_COUNT + 1):
        text = json.dumps(build_level(n), indent=1, ensure_ascii=False) + "\n"
        with open(os.path.join(out, "%d.json" % n), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

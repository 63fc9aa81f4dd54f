#!/usr/bin/env python3
"""Writes the 24 racer skins assets/templates/character/<name>.json.

Every skin is a low-poly figure built from primitives with the same skeleton:

  <name>            Character (animator, Basket, BasketWidth, BasketHeight)
    Body            Animator ("animators/Character.json"), CharacterAnimEvent, CharacterPose
      Torso, Hips, Head, ArmL/ArmR (shoulder pivots), LegL/LegR (hip pivots),
      the skin's own features (hat, cape, beard, ...), BasketFrame, Basket

The limbs are pivots with the mesh hanging below them, so CharacterPose can swing
them; the basket on the back holds the carried bricks (Basket is the point they sit
on; BasketWidth x BasketHeight bricks per layer).

Skins come in families (the digit is the variant): each family has its own figure and
feature, each variant its own colours. Deterministic, standard library only.

Usage: tools/make_skins.py [output folder]   (default: assets/templates/character)
"""
import json
import os
import sys

NAMES = ["aoteman1", "aoteman2", "aoteman3", "bianfuxia1", "bianfuxia2", "bianfuxia3",
         "chaoren1", "chaoren2", "chaoren3", "fczlm1", "fczlm2", "fczlm3", "fczlm4", "fczlm5", "fczlm6",
         "qingnian1", "qingnian2", "qingnian3", "sangshi1", "sangshi2", "sangshi3",
         "shengdanlaoren1", "shengdanlaoren2", "shengdanlaoren3"]

SKIN_TONE = (0.96, 0.8, 0.65, 1)
WOOD = (0.45, 0.3, 0.15, 1)


def r2(v):
    v = round(float(v), 3)
    return 0.0 if v == 0 else v


def vec(*xs):
    return [r2(x) for x in xs]


def part(name, mesh, pos, size, color, offset=None, rot=None, children=None):
    mr = {"type": "MeshRenderer", "mesh": mesh, "size": vec(*size), "color": vec(*color)}
    if offset:
        mr["offset"] = vec(*offset)
    node = {"name": name, "pos": vec(*pos), "components": [mr]}
    if rot:
        node["rot"] = vec(*rot)
    if children:
        node["children"] = children
    return node


def limb(name, pivot, length, thick, color, hand=None):
    """A limb hanging from its pivot (shoulder or hip), with an optional hand or boot."""
    children = []
    if hand:
        children.append(part(name + "End", "sphere", (0, -length, 0), (thick * 1.25,) * 3, hand))
    return {"name": name, "pos": vec(*pivot),
            "components": [{"type": "MeshRenderer", "mesh": "capsule", "size": vec(thick, length / 2, thick),
                            "color": vec(*color), "offset": vec(0, -length / 2, 0)}],
            "children": children}


# Family: (build, torso scale, features). Colours per variant: (main, second, third).
FAMILIES = {
    # A silver hero with a red suit pattern, a head crest and glowing eyes.
    "aoteman": {"build": (0.55, 0.6, 0.32), "head": (0.42, 0.46, 0.42), "feature": "crest",
                "colors": [((0.82, 0.84, 0.88, 1), (0.85, 0.12, 0.12, 1), (1, 0.95, 0.5, 1)),
                           ((0.8, 0.82, 0.86, 1), (0.2, 0.35, 0.85, 1), (0.6, 0.9, 1, 1)),
                           ((0.85, 0.8, 0.7, 1), (0.55, 0.2, 0.7, 1), (1, 0.6, 0.2, 1))]},
    # A dark caped night hero with pointed ears.
    "bianfuxia": {"build": (0.6, 0.62, 0.34), "head": (0.4, 0.44, 0.4), "feature": "ears_cape",
                  "colors": [((0.15, 0.15, 0.18, 1), (0.3, 0.3, 0.35, 1), (0.95, 0.8, 0.2, 1)),
                             ((0.2, 0.22, 0.35, 1), (0.08, 0.08, 0.12, 1), (0.3, 0.8, 1, 1)),
                             ((0.4, 0.4, 0.42, 1), (0.12, 0.12, 0.14, 1), (0.9, 0.2, 0.2, 1))]},
    # A flying hero: blue suit, red cape, chest badge, a curl of hair.
    "chaoren": {"build": (0.62, 0.64, 0.34), "head": (0.4, 0.44, 0.4), "feature": "cape_badge",
                "colors": [((0.15, 0.3, 0.8, 1), (0.85, 0.1, 0.1, 1), (0.98, 0.85, 0.15, 1)),
                           ((0.12, 0.12, 0.14, 1), (0.75, 0.75, 0.8, 1), (0.85, 0.1, 0.1, 1)),
                           ((0.2, 0.6, 0.3, 1), (0.95, 0.75, 0.1, 1), (0.95, 0.95, 0.95, 1))]},
    # Round little builders with a hard hat and overalls, six colours.
    "fczlm": {"build": (0.62, 0.5, 0.42), "head": (0.46, 0.46, 0.46), "feature": "hardhat",
              "colors": [((0.95, 0.6, 0.1, 1), (0.2, 0.4, 0.8, 1), (0.98, 0.85, 0.1, 1)),
                         ((0.3, 0.7, 0.3, 1), (0.4, 0.3, 0.2, 1), (0.95, 0.95, 0.95, 1)),
                         ((0.85, 0.25, 0.3, 1), (0.25, 0.25, 0.3, 1), (0.98, 0.85, 0.1, 1)),
                         ((0.55, 0.35, 0.8, 1), (0.9, 0.9, 0.9, 1), (1, 0.5, 0.1, 1)),
                         ((0.2, 0.75, 0.8, 1), (0.9, 0.45, 0.6, 1), (1, 1, 1, 1)),
                         ((0.6, 0.6, 0.62, 1), (0.95, 0.55, 0.1, 1), (0.2, 0.2, 0.2, 1))]},
    # A young runner in a hoodie with a cap worn backwards and sneakers.
    "qingnian": {"build": (0.5, 0.62, 0.3), "head": (0.38, 0.42, 0.38), "feature": "cap",
                 "colors": [((0.9, 0.3, 0.3, 1), (0.2, 0.25, 0.45, 1), (0.95, 0.95, 0.95, 1)),
                            ((0.25, 0.65, 0.9, 1), (0.85, 0.85, 0.8, 1), (0.1, 0.1, 0.1, 1)),
                            ((0.98, 0.8, 0.2, 1), (0.3, 0.3, 0.3, 1), (0.3, 0.75, 0.35, 1))]},
    # A shambling green zombie in torn clothes, arms long, one eye bigger.
    "sangshi": {"build": (0.52, 0.6, 0.3), "head": (0.4, 0.42, 0.44), "feature": "zombie",
                "colors": [((0.45, 0.65, 0.35, 1), (0.45, 0.35, 0.3, 1), (0.9, 0.15, 0.15, 1)),
                           ((0.55, 0.6, 0.65, 1), (0.3, 0.3, 0.45, 1), (0.95, 0.9, 0.2, 1)),
                           ((0.6, 0.5, 0.7, 1), (0.25, 0.4, 0.25, 1), (0.3, 1, 0.4, 1))]},
    # A jolly old man: round belly, white beard, pointed hat with a bobble.
    "shengdanlaoren": {"build": (0.66, 0.62, 0.46), "head": (0.42, 0.44, 0.42), "feature": "santa",
                       "colors": [((0.85, 0.1, 0.12, 1), (0.97, 0.97, 0.97, 1), (0.15, 0.12, 0.1, 1)),
                                  ((0.15, 0.55, 0.25, 1), (0.97, 0.97, 0.97, 1), (0.6, 0.4, 0.2, 1)),
                                  ((0.2, 0.3, 0.75, 1), (0.9, 0.92, 1, 1), (0.85, 0.75, 0.2, 1))]},
}


def features(kind, main, second, third, head_y, head, torso_y, build):
    hx, hy, hz = head
    top = head_y + hy / 2
    f = []
    if kind == "crest":
        f.append(part("Crest", "cube", (0, top - 0.02, 0), (0.06, 0.16, hz * 0.9), main))
        f.append(part("Chest", "cube", (0, torso_y + 0.1, -build[2] / 2 - 0.01), (0.4, 0.3, 0.02), second))
        f.append(part("Timer", "sphere", (0, torso_y + 0.14, -build[2] / 2 - 0.03), (0.1, 0.1, 0.04), (0.3, 0.8, 1, 1)))
    elif kind == "ears_cape":
        for s in (-1, 1):
            f.append(part("Ear%s" % ("L" if s < 0 else "R"), "cube", (s * 0.12, top + 0.06, 0), (0.07, 0.2, 0.07), main,
                          rot=(0, 0, -s * 10)))
        f.append(part("Mask", "cube", (0, head_y + 0.02, -hz / 2), (hx * 0.95, 0.14, 0.03), second))
        f.append(part("Cape", "cube", (0, torso_y - 0.05, build[2] / 2 + 0.04), (build[0] + 0.2, 0.95, 0.03), second,
                      rot=(8, 0, 0)))
        f.append(part("Belt", "cube", (0, torso_y - build[1] / 2 + 0.05, 0), (build[0] + 0.02, 0.08, build[2] + 0.02), third))
    elif kind == "cape_badge":
        f.append(part("Cape", "cube", (0, torso_y - 0.05, build[2] / 2 + 0.04), (build[0] + 0.15, 1.0, 0.03), second,
                      rot=(10, 0, 0)))
        f.append(part("Badge", "cube", (0, torso_y + 0.08, -build[2] / 2 - 0.01), (0.26, 0.22, 0.02), third,
                      rot=(0, 0, 45)))
        f.append(part("Hair", "sphere", (0, top - 0.06, 0.02), (hx * 1.02, 0.16, hz * 1.02), (0.1, 0.1, 0.12, 1)))
        f.append(part("Curl", "sphere", (0.03, top - 0.04, -hz / 2), (0.07, 0.1, 0.05), (0.1, 0.1, 0.12, 1)))
    elif kind == "hardhat":
        f.append(part("Hat", "sphere", (0, top - 0.04, 0), (hx * 1.1, 0.22, hz * 1.1), third))
        f.append(part("Brim", "cylinder", (0, top - 0.1, -0.03), (hx * 1.3, 0.03, hz * 1.35), third))
        f.append(part("Bib", "cube", (0, torso_y - 0.05, -build[2] / 2 - 0.01), (build[0] * 0.6, build[1] * 0.7, 0.02), second))
        f.append(part("Goggles", "cube", (0, head_y + 0.04, -hz / 2), (hx * 0.8, 0.1, 0.04), (0.25, 0.25, 0.3, 1)))
    elif kind == "cap":
        f.append(part("Cap", "sphere", (0, top - 0.05, 0), (hx * 1.05, 0.18, hz * 1.05), second))
        f.append(part("Peak", "cube", (0, top - 0.1, hz / 2 + 0.08), (0.24, 0.03, 0.2), second))
        f.append(part("Hood", "sphere", (0, torso_y + build[1] / 2, build[2] / 2), (0.36, 0.2, 0.16), main))
        f.append(part("Stripe", "cube", (0, torso_y, -build[2] / 2 - 0.01), (build[0] + 0.01, 0.07, 0.02), third))
    elif kind == "zombie":
        f.append(part("Tear", "cube", (0.12, torso_y - 0.12, -build[2] / 2 - 0.01), (0.14, 0.12, 0.02), main, rot=(0, 0, 20)))
        f.append(part("Stitch", "cube", (0, top - 0.08, -hz / 2 + 0.02), (0.02, 0.16, 0.02), (0.15, 0.15, 0.15, 1)))
        f.append(part("Hair", "cube", (-0.05, top - 0.02, 0), (hx * 0.7, 0.06, hz * 0.7), (0.2, 0.18, 0.15, 1), rot=(0, 0, 12)))
    elif kind == "santa":
        f.append(part("Beard", "sphere", (0, head_y - 0.12, -hz / 2 + 0.04), (hx * 0.9, 0.32, 0.2), second))
        f.append(part("HatBase", "cylinder", (0, top - 0.06, 0), (hx * 1.1, 0.04, hz * 1.1), second))
        f.append(part("Hat", "capsule", (0, top + 0.1, 0.04), (hx * 0.8, 0.16, hz * 0.8), main, rot=(-15, 0, 0)))
        f.append(part("Bobble", "sphere", (0, top + 0.28, 0.12), (0.1, 0.1, 0.1), second))
        f.append(part("Belt", "cube", (0, torso_y - 0.12, 0), (build[0] + 0.03, 0.09, build[2] + 0.03), third))
        f.append(part("Buckle", "cube", (0, torso_y - 0.12, -build[2] / 2 - 0.03), (0.12, 0.1, 0.02), (0.95, 0.8, 0.2, 1)))
    return f


def skin(name):
    family = name.rstrip("0123456789")
    variant = int(name[len(family):]) - 1
    fam = FAMILIES[family]
    main, second, third = fam["colors"][variant % len(fam["colors"])]
    bw, bh, bd = fam["build"]
    head = fam["head"]
    leg_len = 0.62 if family != "fczlm" else 0.5
    hip_y = leg_len + 0.06
    torso_y = hip_y + 0.08 + bh / 2
    shoulder_y = torso_y + bh / 2 - 0.06
    head_y = torso_y + bh / 2 + head[1] / 2 - 0.02
    arm_len = 0.55 if family != "sangshi" else 0.66
    skin_col = SKIN_TONE if family in ("qingnian", "shengdanlaoren", "fczlm") else main
    leg_col = second if family in ("aoteman", "chaoren", "fczlm", "qingnian", "shengdanlaoren") else main
    boot = (0.12, 0.1, 0.1, 1) if family in ("bianfuxia", "shengdanlaoren", "qingnian") else second
    eye = third if family in ("aoteman", "bianfuxia", "sangshi") else (0.1, 0.1, 0.12, 1)
    parts = [
        part("Torso", "cube", (0, torso_y, 0), (bw, bh, bd), main),
        part("Hips", "cube", (0, hip_y + 0.06, 0), (bw * 0.92, 0.18, bd * 0.95), second),
        part("Head", "sphere", (0, head_y, 0), head, skin_col, children=[
            part("EyeL", "sphere", (-0.09, 0.04, -head[2] / 2 + 0.02), (0.1 if family != "sangshi" else 0.14, 0.07, 0.05), eye),
            part("EyeR", "sphere", (0.09, 0.04, -head[2] / 2 + 0.02), (0.1, 0.07, 0.05), eye),
        ]),
        limb("ArmL", (-bw / 2 - 0.08, shoulder_y, 0), arm_len, 0.14, main, hand=skin_col),
        limb("ArmR", (bw / 2 + 0.08, shoulder_y, 0), arm_len, 0.14, main, hand=skin_col),
        limb("LegL", (-bw * 0.25, hip_y, 0), leg_len, 0.17, leg_col, hand=boot),
        limb("LegR", (bw * 0.25, hip_y, 0), leg_len, 0.17, leg_col, hand=boot),
    ]
    # The head's children move with it; features above the head ride along through
    # their absolute positions (they are siblings, so only the head nods).
    parts += features(fam["feature"], main, second, third, head_y, head, torso_y, fam["build"])
    basket_y = torso_y - 0.05
    basket_z = bd / 2 + 0.3
    # The frame holds the 2 x 3 grid of carried bricks: their slots start at the
    # Basket point, and the brick's carried look (model/PaveBrick) moves each brick
    # 0.12 towards the body, so the rows sit at -0.12, 0.13 and 0.38 from basket_z.
    frame_z = basket_z + 0.13
    frame_d = 0.8
    parts.append({"name": "BasketFrame", "pos": vec(0, basket_y, frame_z),
                  "components": [{"type": "MeshRenderer", "mesh": "cube", "size": vec(0.7, 0.08, frame_d), "color": vec(*WOOD)}],
                  "children": [
                      part("SideL", "cube", (-0.335, 0.12, 0), (0.03, 0.26, frame_d), WOOD),
                      part("SideR", "cube", (0.335, 0.12, 0), (0.03, 0.26, frame_d), WOOD),
                      part("Back", "cube", (0, 0.12, frame_d / 2 - 0.015), (0.7, 0.26, 0.03), WOOD),
                      part("Front", "cube", (0, 0.08, -frame_d / 2 + 0.015), (0.7, 0.18, 0.03), WOOD),
                      part("StrapL", "cube", (-0.2, 0.2, basket_z - 0.3 - frame_z), (0.05, 0.5, 0.03), (0.3, 0.2, 0.1, 1)),
                      part("StrapR", "cube", (0.2, 0.2, basket_z - 0.3 - frame_z), (0.05, 0.5, 0.03), (0.3, 0.2, 0.1, 1)),
                  ]})
    parts.append({"name": "Basket", "id": 3, "pos": vec(0, basket_y + 0.06, basket_z + 0.1)})
    return {
        "name": name,
        "components": [{"type": "Character", "animator": {"ref": 2}, "Basket": {"ref": 3},
                        "BasketWidth": 2, "BasketHeight": 3}],
        "children": [{
            "name": "Body", "id": 2,
            "components": [{"type": "Animator", "controller": "animators/Character.json"},
                           {"type": "CharacterAnimEvent"},
                           {"type": "CharacterPose", "stride": 38 if family == "qingnian" else 26 if family == "sangshi" else 34,
                            "bounce": 0.09 if family == "fczlm" else 0.06}],
            "children": parts,
        }],
    }


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.join(here, "..", "assets", "templates", "character")
    os.makedirs(out, exist_ok=True)
    for name in NAMES:
        text = json.dumps(skin(name), indent=1) + "\n"
        with open(os.path.join(out, name + ".json"), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Race balance report: plays levels headless with the autopilot and sums up results.

Two kinds of runs, both through `islepavers --headless --autoplay`:

* sweep: every level of --levels once per seed and skill (`--level N --levels 1`), so
  every level range is covered whatever the autopilot's results;
* campaign: `--levels K` from level 1 per seed and skill, as a player would play (a lost
  level is played again).

For each skill it prints the first-place rate, the outright-loss rate (the level lost
through falls, or finished last), and per level range the robots that finished and the
robots that did not (drowned, or still running 20 s after the player's result).

Standard library only. Example:

    python3 tools/balance_report.py --exe build-balance/src/app/islepavers \
        --seeds 1,2,3,4 --skills 0.3,0.5,0.8 --jobs 6
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

RANGES = [(1, 5), (6, 10), (11, 15), (16, 20), (21, 25)]


def parse_list(text, kind):
    return [kind(x) for x in text.split(",") if x.strip()]


def parse_levels(text):
    if "-" in text:
        a, b = text.split("-", 1)
        return list(range(int(a), int(b) + 1))
    return parse_list(text, int)


def run(exe, args, timeout):
    """Runs the program once in a fresh data folder; returns the parsed JSON lines."""
    with tempfile.TemporaryDirectory(prefix="isle-balance-") as data:
        cmd = [exe, "--headless", "--autoplay", "--data-dir", data] + args
        try:
            out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 timeout=timeout, check=False, text=True).stdout
        except subprocess.TimeoutExpired:
            print("timed out: " + " ".join(cmd), file=sys.stderr)
            return []
    lines = []
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("{"):
            continue
        try:
            lines.append(json.loads(line))
        except json.JSONDecodeError:
            print("unreadable line: " + line[:120], file=sys.stderr)
    return lines


def robots_of(result):
    robots = max(0, result["racers"] - 1)
    finished = sum(1 for r in result["ranking"] if not r["player"])
    return robots, finished


def outright_loss(result):
    return (not result["win"]) or result["rank"] >= result["racers"]


class Tally:
    def __init__(self):
        self.races = 0
        self.first = 0
        self.lost = 0
        self.robots = 0
        self.robots_done = 0
        self.seconds = []

    def add(self, result):
        self.races += 1
        self.first += result["rank"] == 1
        self.lost += outright_loss(result)
        robots, done = robots_of(result)
        self.robots += robots
        self.robots_done += done
        if result["win"]:
            self.seconds.append(result["seconds"])

    def pct(self, n):
        return "%3.0f%%" % (100.0 * n / self.races) if self.races else "   -"

    def robots_text(self):
        if not self.robots:
            return "-"
        return "%d/%d (%.0f%% out)" % (self.robots_done, self.robots,
                                       100.0 * (self.robots - self.robots_done) / self.robots)

    def median_seconds(self):
        if not self.seconds:
            return "-"
        s = sorted(self.seconds)
        m = len(s) // 2
        return "%.1f" % (s[m] if len(s) % 2 else (s[m - 1] + s[m]) / 2)


def range_of(level):
    for a, b in RANGES:
        if a <= level <= b:
            return "%d-%d" % (a, b)
    return "%d+" % RANGES[-1][1]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", default="build/src/app/islepavers")
    ap.add_argument("--seeds", default="1,2,3,4")
    ap.add_argument("--skills", default="0.3,0.5,0.8")
    ap.add_argument("--levels", default="1-25", help="levels of the sweep: A-B or a list")
    ap.add_argument("--campaign", type=int, default=20, help="levels of a campaign run (0: none)")
    ap.add_argument("--no-sweep", action="store_true")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--timeout", type=float, default=900)
    ap.add_argument("--dump", help="write every JSON line, with its run, to this file")
    opts = ap.parse_args()

    seeds = parse_list(opts.seeds, int)
    skills = parse_list(opts.skills, float)
    levels = parse_levels(opts.levels)
    jobs = []
    for skill in skills:
        for seed in seeds:
            common = ["--seed", str(seed), "--skill", str(skill)]
            if not opts.no_sweep:
                for level in levels:
                    jobs.append(("sweep", skill, seed, common + ["--level", str(level), "--levels", "1"]))
            if opts.campaign > 0:
                jobs.append(("campaign", skill, seed, common + ["--level", "1", "--levels", str(opts.campaign)]))

    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        futures = {pool.submit(run, opts.exe, args, opts.timeout): (kind, skill, seed)
                   for kind, skill, seed, args in jobs}
        for f in concurrent.futures.as_completed(futures):
            kind, skill, seed = futures[f]
            for line in f.result():
                results.append((kind, skill, seed, line))

    if opts.dump:
        with open(opts.dump, "w") as fh:
            for kind, skill, seed, line in sorted(results, key=lambda r: (r[0], r[1], r[2], r[3]["level"])):
                fh.write(json.dumps({"run": kind, "skill": skill, "seed": seed, "result": line}) + "\n")

    print("seeds %s, skills %s" % (",".join(map(str, seeds)), ",".join(map(str, skills))))
    if opts.campaign > 0:
        print()
        print("Campaign: %d levels from level 1 per seed" % opts.campaign)
        print()
        print("| skill | levels played | reached level | first place | outright loss | robots finishing |")
        print("|---|---|---|---|---|---|")
        for skill in skills:
            t = Tally()
            reached = []
            for kind, s, seed, line in results:
                if kind == "campaign" and s == skill:
                    t.add(line)
            for seed in seeds:
                lv = [l["level"] for k, s, sd, l in results if k == "campaign" and s == skill and sd == seed]
                if lv:
                    reached.append(str(max(lv)))
            print("| %.2f | %d | %s | %s | %s | %s |" % (skill, t.races, ",".join(reached) or "-",
                                                     t.pct(t.first), t.pct(t.lost), t.robots_text()))
    if not opts.no_sweep:
        print()
        print("Sweep: each level once per seed")
        print()
        print("| skill | levels | races | first place | outright loss | robots finishing (not finishing) | median s |")
        print("|---|---|---|---|---|---|---|")
        for skill in skills:
            by_range = {}
            total = Tally()
            for kind, s, seed, line in results:
                if kind != "sweep" or s != skill:
                    continue
                by_range.setdefault(range_of(line["level"]), Tally()).add(line)
                total.add(line)
            for name in sorted(by_range, key=lambda n: int(n.split("-")[0].rstrip("+"))):
                t = by_range[name]
                print("| %.2f | %s | %d | %s | %s | %s | %s |" % (skill, name, t.races, t.pct(t.first), t.pct(t.lost),
                                                              t.robots_text(), t.median_seconds()))
            print("| %.2f | all | %d | %s | %s | %s | %s |" % (skill, total.races, total.pct(total.first),
                                                           total.pct(total.lost), total.robots_text(),
                                                           total.median_seconds()))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks a long autoplay run against the saved data it left behind.

Usage:
  islepavers --headless --autoplay --levels 300 --data-dir DIR > run.jsonl 2> run.log
  tools/check_soak.py run.jsonl DIR [--log run.log] [--rss rss.txt]

Checks:
  - every line is a level result; the level goes up by one after a win and stays
    after a loss;
  - each level starts with the coins the previous one ended with, and coins never
    go down;
  - the store (DIR/prefs.sqlite, table kv) holds the coins of the last result and
    the level that follows it;
  - with --log: counts the error lines by text (numbers folded) so they can be
    compared with the ones the game logs by design;
  - with --rss (lines "<time> <levels done> <VmRSS kB>", e.g. sampled from
    /proc/<pid>/status): resident memory after the first ten levels stays within
    25 % of its value at level ten.
Exit status 0 when every check holds, 1 otherwise.
"""
import argparse
import collections
import json
import re
import sqlite3
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("results")
    ap.add_argument("data_dir")
    ap.add_argument("--log")
    ap.add_argument("--rss")
    args = ap.parse_args()
    problems = []

    results = []
    with open(args.results, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            try:
                results.append(json.loads(line))
            except json.JSONDecodeError as e:
                problems.append(f"line {n}: not JSON ({e})")
    if not results:
        problems.append("no level results")

    prev = None
    for i, r in enumerate(results):
        if prev is not None:
            want = prev["level"] + (1 if prev["win"] else 0)
            if r["level"] != want:
                problems.append(f"result {i + 1}: level {r['level']}, expected {want}")
            if r["coinsBefore"] != prev["coinsAfter"]:
                problems.append(f"result {i + 1}: starts with {r['coinsBefore']} coins, "
                                f"the previous level ended with {prev['coinsAfter']}")
        if r["coinsAfter"] < r["coinsBefore"]:
            problems.append(f"result {i + 1}: coins went down")
        prev = r

    if results:
        last = results[-1]
        try:
            db = sqlite3.connect(f"file:{args.data_dir}/prefs.sqlite?mode=ro", uri=True)
            kv = dict(db.execute("SELECT k, v FROM kv").fetchall())
        except sqlite3.Error as e:
            kv = {}
            problems.append(f"store: {e}")
        want_level = last["level"] + (1 if last["win"] else 0)
        if kv.get("Coin") != last["coinsAfter"]:
            problems.append(f"store: Coin {kv.get('Coin')}, last result {last['coinsAfter']}")
        if kv.get("LevelId") != want_level:
            problems.append(f"store: LevelId {kv.get('LevelId')}, expected {want_level}")
        wins = sum(1 for r in results if r["win"])
        print(f"{len(results)} levels, {wins} won, last level {last['level']}, "
              f"coins {last['coinsAfter']}, store {kv}")

    if args.log:
        errors = collections.Counter()
        with open(args.log, encoding="utf-8", errors="replace") as f:
            for line in f:
                if "[error]" in line:
                    text = line.split("[error]", 1)[1].strip()
                    errors[re.sub(r"-?\d+(\.\d+)?", "#", text)] += 1
        print(f"error lines: {sum(errors.values())}")
        for text, n in errors.most_common():
            print(f"  {n:6d}  {text}")

    if args.rss:
        first = {}
        with open(args.rss) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 3 and parts[1].isdigit():
                    first.setdefault(int(parts[1]), int(parts[2]))
        if first:
            base_level = min((k for k in first if k >= 10), default=None)
            if base_level is not None:
                base = first[base_level]
                peak = max(v for k, v in first.items() if k >= base_level)
                print(f"VmRSS at level {base_level}: {base} kB, highest after: {peak} kB")
                if peak > base * 1.25:
                    problems.append(f"resident memory grew from {base} kB to {peak} kB")

    for p in problems:
        print("FAIL:", p)
    print("OK" if not problems else f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

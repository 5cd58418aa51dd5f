#!/usr/bin/env python3
"""Reads every #include "..." of the program's code and checks it against the
rooms table of ARCHITECTURE.md: a file may include headers of its own room and
of any room below it, nothing else. Prints each offending include and exits 1.

  include_rule.py SOURCE_ROOT [--check rooms|includes]
"""
import os
import re
import sys

ROOT = sys.argv[1]
WHAT = sys.argv[3] if len(sys.argv) > 3 else "includes"


def read_table():
    # The fenced block marked `rooms` in ARCHITECTURE.md: "room: rooms right below".
    text = open(os.path.join(ROOT, "ARCHITECTURE.md"), encoding="utf-8").read()
    block = re.search(r"```rooms\n(.*?)```", text, re.S)
    if not block:
        sys.exit("ARCHITECTURE.md holds no ```rooms table")
    below = {}
    for line in block.group(1).splitlines():
        line = line.split("#")[0].strip()
        if not line:
            continue
        room, _, rest = line.partition(":")
        below[room.strip()] = rest.split()
    return below


def reachable(below):
    # Any room below, however far: the transitive closure of the table.
    allowed = {}
    for room in below:
        seen, todo = set(), list(below[room])
        while todo:
            r = todo.pop()
            if r == room:
                print(f"circle: {room} is below itself")
                sys.exit(1)
            if r in seen:
                continue
            if r not in below:
                print(f"{room}: unknown room {r} in the table")
                sys.exit(1)
            seen.add(r)
            todo.extend(below[r])
        allowed[room] = seen | {room}
    return allowed


def room_of(path, rooms):
    best = None
    for room in rooms:
        if os.path.dirname(path) == room or path.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


def main():
    below = read_table()
    allowed = reachable(below)
    if WHAT == "rooms":
        print(f"{len(below)} rooms, no circle")
        return 0
    bad = 0
    files = 0
    top_dirs = sorted({r.split("/")[0] for r in below})
    for top in top_dirs:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), ROOT).replace(os.sep, "/")
                room = room_of(path, below)
                if room is None:
                    print(f"{path}: in no room of the table")
                    bad += 1
                    continue
                files += 1
                for n, line in enumerate(open(os.path.join(ROOT, path), encoding="utf-8"), 1):
                    m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                    if not m:
                        continue
                    target = room_of(m.group(1), below)
                    if target is None:
                        # A header beside the file ("canvas.h"): its own room.
                        if os.path.exists(os.path.join(ROOT, os.path.dirname(path), m.group(1))):
                            continue
                        print(f"{path}:{n}: includes {m.group(1)}, in no room of the table")
                        bad += 1
                    elif target not in allowed[room]:
                        print(f"{path}:{n}: {room} may not include {m.group(1)} ({target} is "
                              f"not below {room})")
                        bad += 1
    print(f"{files} files read, {bad} includes against the rooms table")
    return 1 if bad else 0


sys.exit(main())

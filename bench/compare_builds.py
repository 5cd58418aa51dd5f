#!/usr/bin/python3
"""Runs two builds of depthseries over the same generated profiles and says
whether they agree byte for byte: exit status, standard output (the console
text), standard error (diagnostics, warnings) and every file each run makes.

  bench/compare_builds.py OLD_PROGRAM NEW_PROGRAM MAKE_PROFILE [--dir DIR] [--keep]

The profiles: 20, 100 and 999 nodes; as made, with their node depths
changing between blocks (a new value, the same value in another text, two
rows swapped out of order, a depth by the full conversion, a null value that
keeps the depth before), and cut or bad files (a bad field, a cut last row, a
short last block, trailing blank lines, a row out of place, a NaN depth).
Each is run scripted with one, ten and 64 depths (among them a node's own
depth and depths outside the profile), as CSV, and through the dialogue.
Each run has a folder of its own and names its files relatively; the
folder's name, where a text shows it, is read as FOLDER, and a call-stack
listing (the addresses of one build) as one line. Prints one line per difference and a
count; exit status 1 when anything differs.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HEADER_LINES = 3
DEPTH = slice(34, 40)  # columns 35-40
GRTEMP = slice(42, 49)  # columns 43-49


def read_lines(path):
    with open(path, "rb") as f:
        return f.read().split(b"\n")


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write(b"\n".join(lines))


def rows_of(lines, nodes):
    """Indices of the row lines, block by block."""
    body = [i for i in range(HEADER_LINES, len(lines)) if lines[i].strip()]
    return [body[k:k + nodes] for k in range(0, len(body) - len(body) % nodes, nodes)]


def set_field(line, where, text):
    text = text.rjust(where.stop - where.start).encode()
    assert len(text) == where.stop - where.start, text
    return line[:where.start] + text + line[where.stop:]


def depth_text(line):
    return line[DEPTH].decode()


def changed_depths(lines, nodes, kind):
    """The node depths changed between blocks, in one of several ways."""
    out = list(lines)
    blocks = rows_of(lines, nodes)
    mid = max(2, nodes // 2)
    for b, rows in enumerate(blocks):
        if kind == "moved" and b % 4 == 2:
            # A node moves halfway to the one above it (a new value).
            up = float(depth_text(out[rows[mid - 2]]))
            at = float(depth_text(out[rows[mid - 1]]))
            out[rows[mid - 1]] = set_field(out[rows[mid - 1]], DEPTH, "%.3f" % ((up + at) / 2))
        elif kind == "retext" and b % 3 == 1:
            # The same values in other texts: no leading zero, or one
            # decimal fewer where the last is 0.
            for r in rows:
                t = depth_text(out[r]).strip()
                t = t[1:] if t.startswith("0.") else (t[:-1] if t.endswith("0") else t)
                out[r] = set_field(out[r], DEPTH, t)
        elif kind == "swapped" and b in (3, 4, 9):
            # Two rows' depths out of order for a few blocks.
            a, c = rows[1], rows[2]
            da, dc = out[a][DEPTH], out[c][DEPTH]
            out[a] = out[a][:DEPTH.start] + dc + out[a][DEPTH.stop:]
            out[c] = out[c][:DEPTH.start] + da + out[c][DEPTH.stop:]
        elif kind == "full" and b % 2 == 1:
            # Other spellings: a tab before the number (the full conversion
            # takes it) and an exponent letter D.
            r = rows[2]
            v = float(depth_text(out[r]))
            if b % 4 == 1 and v < 10:
                out[r] = set_field(out[r], DEPTH, "\t%.3f" % v)
            elif v > 0:
                e = 0
                while v < 1:
                    v, e = v * 10, e - 1
                while v >= 10:
                    v, e = v / 10, e + 1
                out[r] = set_field(out[r], DEPTH, "%.1fD%d" % (v, e))
        elif kind == "null" and b % 3 == 2 and b > 0:
            # A null value: the depth of the block before is kept.
            out[rows[mid - 1]] = set_field(out[rows[mid - 1]], DEPTH, ",")
    return out


def bad_file(lines, nodes, kind):
    out = list(lines)
    blocks = rows_of(lines, nodes)
    if kind == "bad_field":
        r = blocks[min(7, len(blocks) - 1)][min(2, nodes - 1)]
        out[r] = set_field(out[r], GRTEMP, "27x.5")
    elif kind == "cut_row":
        last = blocks[-1][-1]
        out = out[:last] + [out[last][:80]]
    elif kind == "short_block":
        out = out[:blocks[-1][nodes // 2]] + [b""]
    elif kind == "blank_end":
        out = out[:blocks[-1][-1] + 1] + [b"\r", b"   \r", b"\r", b""]
    elif kind == "out_of_place":
        b = blocks[min(5, len(blocks) - 1)]
        out[b[1]], out[b[2]] = out[b[2]], out[b[1]]
    elif kind == "nan_depth":
        r = blocks[min(4, len(blocks) - 1)][nodes // 2]
        out[r] = set_field(out[r], DEPTH, "NaN")
    return out


def run(program, folder, args, stdin=None):
    p = subprocess.run([program] + args, cwd=folder, input=stdin, capture_output=True,
                       timeout=600)
    # A diagnostic names the profile by its full name: the run's own folder.
    here = os.path.realpath(folder).encode()
    files = {}
    for root, _, names in os.walk(folder):
        for n in names:
            path = os.path.join(root, n)
            rel = os.path.relpath(path, folder)
            if rel == "profile.txt":
                continue
            with open(path, "rb") as f:
                files[rel] = f.read().replace(here, b"FOLDER")
    # The call-stack listing after a severe condition names the build's own
    # addresses and inlining: it is compared as being there or not.
    stderr = re.sub(rb"(\n  #\d+ [^\n]*)+", b"\n  CALL STACK", p.stderr)
    return (p.returncode, p.stdout.replace(here, b"FOLDER"), stderr.replace(here, b"FOLDER"),
            files)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("make_profile")
    ap.add_argument("--dir")
    ap.add_argument("--keep", action="store_true")
    a = ap.parse_args()
    a.old, a.new, a.make_profile = map(os.path.abspath, (a.old, a.new, a.make_profile))
    work = a.dir or tempfile.mkdtemp(prefix="depthseries-compare.")
    os.makedirs(work, exist_ok=True)

    profiles = {}
    for nodes, hours in ((20, 60), (100, 40), (999, 12)):
        base = os.path.join(work, "made_%d.txt" % nodes)
        subprocess.run([a.make_profile, base, "--nodes", str(nodes), "--hours", str(hours)],
                       check=True, stdout=subprocess.DEVNULL)
        lines = read_lines(base)
        profiles["n%d_plain" % nodes] = (nodes, lines)
        for kind in ("moved", "retext", "swapped", "full", "null"):
            profiles["n%d_%s" % (nodes, kind)] = (nodes, changed_depths(lines, nodes, kind))
        if nodes == 100:
            for kind in ("bad_field", "cut_row", "short_block", "blank_end", "out_of_place",
                         "nan_depth"):
                profiles["n%d_%s" % (nodes, kind)] = (nodes, bad_file(lines, nodes, kind))
            lf = [l[:-1] if l.endswith(b"\r") else l for l in lines]
            profiles["n100_lf"] = (nodes, lf)

    ten = ["0.005", "0.05", "0.1", "0.25", "0.5", "1.0", "2.0", "5.0", "10.0", "25.0"]
    runs = 0
    differ = 0
    statuses = {}
    for name, (nodes, lines) in sorted(profiles.items()):
        node_depth = depth_text(lines[HEADER_LINES + min(4, nodes - 1)]).strip()
        many = ["%.3f" % (0.001 + k * 29.0 / 64) for k in range(63)] + ["40"]
        depth_sets = {
            "one": ["0.5"],
            "node": [node_depth],
            "ten": ten,
            "many": many,
            "outside": ["-0", "99", "0.5"],
        }
        forms = []
        for dname, ds in depth_sets.items():
            forms.append(("scripted_" + dname, ["-o", "out", "-d", ",".join(ds), "profile.txt"],
                          None))
        forms.append(("csv", ["--format", "csv", "-d", ",".join(ten), "profile.txt"], None))
        forms.append(("one_file", ["-d", "0.5:series.txt", "profile.txt"], None))
        dialogue = ["profile.txt"]
        for k, d in enumerate(ten[:4] + [node_depth]):
            dialogue += [d, "d_%d.txt" % k, "y"]
        dialogue[-1] = "n"
        forms.append(("dialogue", [], ("\n".join(dialogue) + "\n").encode()))
        forms.append(("dialogue_one", [], b"profile.txt\n0.5\nd.txt\nn\n"))
        for form, args, stdin in forms:
            results = []
            for which, program in (("old", a.old), ("new", a.new)):
                folder = os.path.join(work, name, form, which)
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
                write_lines(os.path.join(folder, "profile.txt"), lines)
                results.append(run(program, folder, args, stdin))
            runs += 1
            old, new = results
            statuses[old[0]] = statuses.get(old[0], 0) + 1
            what = []
            for label, k in (("status", 0), ("stdout", 1), ("stderr", 2)):
                if old[k] != new[k]:
                    what.append(label)
            if sorted(old[3]) != sorted(new[3]):
                what.append("file names")
            what += ["file " + f for f in sorted(old[3]) if f in new[3] and old[3][f] != new[3][f]]
            if what:
                differ += 1
                print("DIFFERENT %s %s: %s" % (name, form, ", ".join(what)))
            if not a.keep:
                shutil.rmtree(os.path.join(work, name, form))
    print("%d profiles, %d runs of each build: %d differ; statuses %s" %
          (len(profiles), runs, differ,
           ", ".join("%d x%d" % (s, n) for s, n in sorted(statuses.items()))))
    if not a.keep and not a.dir:
        shutil.rmtree(work)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())

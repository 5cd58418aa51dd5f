"""The Python package against the program it shares its reader with.

    module_test.py DEPTHSERIES PROFILE

Run with the build's python/ folder on PYTHONPATH. Checks that every node as
open_dataset and the xarray backend give it equals the program's --nodes
NetCDF file, that a profile the program refuses raises ProfileError with the
program's own message, and that two threads reading two files get what one
reading after the other gets.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading

import numpy as np
import xarray as xr

import depthseries

program, profile = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def same_as_netcdf(ours, theirs, what):
    """Every variable, coordinate and attribute ours has, as the file has it."""
    for name in list(ours.data_vars) + list(ours.coords):
        a, b = ours[name], theirs[name]
        check(a.dims == b.dims, f"{what}: {name} dims {a.dims} != {b.dims}")
        check(np.array_equal(a.values, b.values), f"{what}: {name} values differ")
        for key, value in a.attrs.items():
            check(b.attrs.get(key) == value, f"{what}: {name}.{key} {value!r} != {b.attrs.get(key)!r}")
    for key, value in ours.attrs.items():
        if key == "source":
            continue  # the path as each was given it
        check(np.all(theirs.attrs.get(key) == value),
              f"{what}: attribute {key} {value!r} != {theirs.attrs.get(key)!r}")
    check(set(theirs.data_vars) - set(ours.data_vars) <= {"node_number", "uscs"},
          f"{what}: variables missing: {set(theirs.data_vars) - set(ours.data_vars)}")


def program_failure(path):
    """The program's diagnostic for a profile it refuses (stderr, stripped)."""
    with tempfile.TemporaryDirectory() as d:
        done = subprocess.run([program, "--nodes", "--output", f"{d}/n.nc", path],
                              capture_output=True, text=True)
    check(done.returncode != 0, f"the program accepted {path}")
    return done.stderr.strip()


with tempfile.TemporaryDirectory() as d:
    nodes_file = os.path.join(d, "n.nc")
    subprocess.run([program, "--nodes", "--output", nodes_file, profile], check=True)
    with xr.open_dataset(nodes_file) as theirs:
        theirs.load()

    # Every node, through open_dataset and through the backend.
    ours = depthseries.open_dataset(profile)
    check(ours.temperature.shape == theirs.temperature.shape, "shape of temperature")
    same_as_netcdf(ours, theirs, "open_dataset")
    by_engine = xr.open_dataset(profile, engine=depthseries.DepthseriesBackend)
    same_as_netcdf(by_engine, theirs, "engine=DepthseriesBackend")

    # Node depths that change from the tenth step on: node_depth(time, depth).
    with open(profile) as f:
        lines = f.read().splitlines(keepends=True)
    moving = os.path.join(d, "moving.txt")
    with open(moving, "w") as f:
        for k, line in enumerate(lines):
            if k >= 3 + 24 * 10 and line.strip():
                line = line[:34] + f"{float(line[34:40]) * 1.5:6.3f}" + line[40:]
            f.write(line)
    moving_nc = os.path.join(d, "moving.nc")
    subprocess.run([program, "--nodes", "--output", moving_nc, moving], check=True)
    with xr.open_dataset(moving_nc) as theirs_moving:
        theirs_moving.load()
    ours_moving = depthseries.open_dataset(moving)
    check("node_depth" in ours_moving and "node_depth" in theirs_moving, "node_depth present")
    same_as_netcdf(ours_moving, theirs_moving, "changing depths")
    check(len(depthseries.Profile(moving).depth_steps) == 2, "two depth sets in the index")

    # The index: times in minutes since 1970 and as datetime64[m].
    p = depthseries.Profile(profile)
    check(len(p) == theirs.sizes["time"], "steps in the index")
    check(np.array_equal(p.times.astype("datetime64[ns]"), theirs.time.values), "index times")
    check(p.node_count == theirs.sizes["depth"] and p.end == "whole", "header and end")
    part = p.read(5, 3)
    check(np.array_equal(part["temperature"], theirs.temperature.values[5:8]), "steps 5..7")

    # Refused profiles: the program's message, as a ValueError.
    bad = os.path.join(d, "bad.txt")
    row = lines[3 + 30]  # node 7 of the second step
    lines_bad = list(lines)
    lines_bad[3 + 30] = row[:20] + "    9" + row[25:]
    with open(bad, "w") as f:
        f.writelines(lines_bad)
    letters = os.path.join(d, "letters.txt")
    lines_letters = list(lines)
    other = lines[3 + 50]
    lines_letters[3 + 50] = other[:42] + "27x.123" + other[49:]
    with open(letters, "w") as f:
        f.writelines(lines_letters)
    for path, line in ((bad, 34), (letters, 54), (os.path.join(d, "missing.txt"), None)):
        expected = program_failure(path)
        try:
            depthseries.open_dataset(path)
            check(False, f"{path}: no ProfileError")
        except depthseries.ProfileError as e:
            check(isinstance(e, ValueError), "ProfileError is a ValueError")
            check(e.message == expected, f"{path}: message {e.message!r} != {expected!r}")
            check(str(e) == expected, f"{path}: str(e) {str(e)!r}")
            check(e.file == path, f"{path}: file {e.file!r}")
            if line is not None:
                check(e.line == line, f"{path}: line {e.line} != {line}")
            print(f"{os.path.basename(path)}: condition {e.condition}, line {e.line}: {e}")

    # Two threads on two files: the arrays of one read after the other.
    short = os.path.join(d, "short.txt")
    with open(short, "w") as f:
        f.writelines(lines[: 3 + 24 * 40])
    files = [profile, short]
    alone = [depthseries.Profile(f).read() for f in files]
    results = {}

    def read_often(k):
        results[k] = [depthseries.Profile(files[k]).read() for _ in range(20)]

    threads = [threading.Thread(target=read_often, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k in range(2):
        for got in results[k]:
            for name in ("temperature", "water", "ice", "water_ice", "vapour", "depth", "minutes"):
                check(np.array_equal(got[name], alone[k][name]), f"thread {k}: {name}")

if failures:
    sys.exit(f"{len(failures)} failures")
print("ok")

#!/usr/bin/python3
"""Interrupts at random moments of runs that write every kind of whole output
file (CSV, NetCDF, product CSVs, PNG, SVG, PDF, and all of them at once).

Every final name starts out holding an earlier file. Whatever the moment of
SIGINT, SIGTERM or SIGHUP, the run must end with the event's status (130,
143, 2) and every earlier file untouched, or finish first with status 0 and
every file whole and new; no other name is left in the folder (no
temporary). The end-to-end suite runs a few rounds; run it by hand for the
long attack:

    tests/e2e/output_attack.py --program build/depthseries --rounds 600
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

OLD = b"OLD\n"
EVENTS = [(signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 2)]

# Each kind: its arguments and its final names.
KINDS = {
    "csv": (["--format", "csv", "-d", "0.5,1.2", "--output", "x.csv"], ["x.csv"]),
    "netcdf": (["--format", "netcdf", "-d", "0.5,1.2", "--output", "x.nc"], ["x.nc"]),
    "products": (["-d", "0.5", "--thaw", "th.csv", "--yearly", "y.csv"], ["th.csv", "y.csv"]),
    "png": (["--plot", "section:s.png"], ["s.png"]),
    "svg": (["-d", "0.5", "--plot", "series:s.svg"], ["s.svg"]),
    "pdf": (["--plot", "trumpet:t.pdf"], ["t.pdf"]),
    "all": (["--format", "csv", "-d", "0.5", "--output", "x.csv", "--thaw", "th.csv",
             "--plot", "section:s.png", "--plot", "trumpet:t.pdf"],
            ["x.csv", "th.csv", "s.png", "t.pdf"]),
}


def profile_text(blocks):
    """Four nodes, hourly steps, temperatures across 0 degC."""
    head = " Soil state profile        4           15\r\n second header line\r\n" \
           " third header line\r\n"
    rows = []
    depths = ["0.0", "0.4", "0.8", "1.6"]
    for b in range(blocks):
        year, day, hour = 2000 + b // 8760, 1 + (b // 24) % 365, b % 24
        for j in range(4):
            t = 270.0 + j + (b % 100) * 0.1
            w = 0.1 + 0.01 * j + (b % 7) * 0.001
            line = (f" {year:4d}  {day:3d}   {hour:2d}   {0:2d}  {j + 1:3d}   SM  "
                    f"{depths[j]:>6s}  {t:7.2f}  {w:10.4f}  {0.0:10.1f}  {w:10.4f}  "
                    f"{0.00001:10.5f}   {'A' if j < 2 else 'B'}")
            rows.append(line)
    return head + "\r\n".join(rows) + "\r\n"


def whole(name, data, reference):
    """Whether a file is a whole new one of its kind."""
    if data == OLD:
        return False
    if name.endswith(".png"):
        return data.startswith(b"\x89PNG") and data.endswith(b"IEND\xaeB`\x82")
    if name.endswith(".pdf"):
        return data.startswith(b"%PDF") and data.rstrip().endswith(b"%%EOF")
    if name.endswith(".nc"):
        return data.startswith(b"\x89HDF") and len(data) == len(reference)
    return data == reference


def events_taken(pid, deadline):
    """The program has blocked the event signals and started its event thread."""
    wanted = (1 << (signal.SIGINT - 1)) | (1 << (signal.SIGHUP - 1)) | (1 << (signal.SIGTERM - 1))
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/status") as f:
                status = f.read()
        except OSError:
            return True
        fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
        if "Z" in fields.get("State", ""):
            return True
        if int(fields["SigBlk"], 16) & wanted == wanted and int(fields["Threads"]) >= 2:
            return True
        time.sleep(0.0002)
    return False


def run(program, args, folder, profile):
    return subprocess.run([program] + args + [profile], cwd=folder, capture_output=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--rounds", type=int, default=70, help="runs per kind")
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--blocks", type=int, default=6000)
    parser.add_argument("--seed", type=int, default=None)
    o = parser.parse_args()
    seed = o.seed if o.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    kinds = [k for k in o.kinds.split(",") if k]
    failures = []
    with tempfile.TemporaryDirectory() as top:
        profile = os.path.join(top, "p.txt")
        with open(profile, "w") as f:
            f.write(profile_text(o.blocks))
        references, spans = {}, {}
        for kind in kinds:
            args, names = KINDS[kind]
            folder = tempfile.mkdtemp(dir=top)
            start = time.monotonic()
            r = run(o.program, args, folder, profile)
            spans[kind] = time.monotonic() - start
            if r.returncode == 3 and b"not available" in r.stderr:
                print(f"{kind}: not in this build, left out")
                continue
            if r.returncode != 0:
                print(f"{kind}: the reference run failed ({r.returncode}): {r.stderr.decode()}")
                return 2
            references[kind] = {n: open(os.path.join(folder, n), "rb").read() for n in names}
        kinds = [k for k in kinds if k in references]
        counts = {}
        for i in range(o.rounds * len(kinds)):
            kind = kinds[i % len(kinds)]
            args, names = KINDS[kind]
            sig, event_status = rng.choice(EVENTS)
            delay = rng.uniform(0, spans[kind])
            folder = tempfile.mkdtemp(dir=top)
            for n in names:
                with open(os.path.join(folder, n), "wb") as f:
                    f.write(OLD)
            child = subprocess.Popen([o.program] + args + [profile], cwd=folder,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            events_taken(child.pid, time.monotonic() + 10)
            time.sleep(delay)
            child.send_signal(sig)
            try:
                _, err = child.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                child.kill()
                failures.append(f"{kind} round {i}: hung")
                continue
            status = child.returncode
            key = (kind, status)
            counts[key] = counts.get(key, 0) + 1
            where = f"{kind} round {i}, signal {sig.name}, delay {delay * 1000:.1f} ms, status {status}"
            files = {n: open(os.path.join(folder, n), "rb").read() for n in names}
            if status == 0:
                for n in names:
                    if not whole(n, files[n], references[kind][n]):
                        failures.append(f"{where}: {n} not whole and new ({len(files[n])} bytes)")
            elif status == event_status:
                for n in names:
                    if files[n] != OLD:
                        failures.append(f"{where}: {n} replaced on an interrupted run")
            else:
                failures.append(f"{where}: status {status}: {err.decode()!r}")
            left = sorted(set(os.listdir(folder)) - set(names))
            if left:
                failures.append(f"{where}: left behind: {left}")
    total = sum(counts.values())
    print(f"seed {seed}: {total} interrupted runs")
    for kind in kinds:
        by_status = ", ".join(f"{s}: {c}" for (k, s), c in sorted(counts.items()) if k == kind)
        print(f"  {kind:9s} (one run {spans[kind] * 1000:.0f} ms) {by_status}")
    for f in failures[:40]:
        print("FAIL", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

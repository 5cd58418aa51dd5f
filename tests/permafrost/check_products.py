"""The permafrost products against a computation of their own.

    check_products.py DEPTHSERIES

Writes a three-year profile (a yearly wave damped and delayed with depth over
permafrost, a daily wave near the surface, six-hourly steps from mid-March to
early February), runs the program for every product, reads the profile back
with numpy and recomputes each product straight from its definition.
"""
import math
import subprocess
import sys
import tempfile

import numpy as np
import pandas as pd

TM = 273.15
program = sys.argv[1]


def node_depths():
    return np.round(np.concatenate([np.arange(0, 1.0, 0.05), np.arange(1.0, 6.0, 0.25), np.arange(6.0, 10.01, 0.5)]), 3)


def temperature(z, day):
    yearly = 15 * np.exp(-z / 1.3) * np.sin(2 * np.pi * (day - 120) / 365 - z / 1.3)
    daily = 6 * np.exp(-z / 0.15) * np.sin(2 * np.pi * (day - 0.375) - z / 0.15)
    return 270.8 + 0.03 * z + yearly + daily


def write_profile(path):
    z = node_depths()
    lines = [" Soil state profile     %4d nodes,freq%10d" % (len(z), 1), " h2", " h3"]
    year, day, hour = 2009, 74, 0
    for k in range(4 * (365 * 2 + 366 - 40)):
        t = temperature(z, (k / 4.0) + 74)
        for i in range(len(z)):
            lines.append(" %4d  %3d   %2d   %2d  %3d   SM    %6.3f  %7.3f  0.1000E+00  "
                         "0.1000E+00  0.2000E+00  0.1000E-04   T" % (year, day, hour, 0, i + 1,
                                                                    z[i], t[i]))
        hour += 6
        if hour == 24:
            hour = 0
            day += 1
            if day > (366 if year % 4 == 0 else 365):
                day, year = 1, year + 1
    with open(path, "w") as f:
        f.write("\r\n".join(lines) + "\r\n")


def read_profile(path):
    with open(path) as f:
        lines = f.read().splitlines()
    n = int(lines[0][24:28])
    rows = [l.split() for l in lines[3:]]
    steps = len(rows) // n
    a = np.array([[float(r[c]) for c in (0, 1, 2, 3, 6, 7)] for r in rows]).reshape(steps, n, 6)
    year, day, hour, minute = (a[:, 0, c].astype(int) for c in range(4))
    start = pd.to_datetime([f"{y}-01-01" for y in year])
    time = start + pd.to_timedelta(day - 1, "D") + pd.to_timedelta(hour * 60 + minute, "min")
    return time, a[0, :, 4], a[:, :, 5]


def fall(z, v, level):
    """Where v first falls to level going down: ('top', z0), ('between', z), ('never', zn)."""
    if v[0] <= level:
        return "top", z[0]
    for i in range(1, len(v)):
        if v[i] <= level:
            return "between", z[i - 1] + (v[i - 1] - level) * (z[i] - z[i - 1]) / (v[i - 1] - v[i])
    return "never", z[-1]


def cover(times):
    """Coverage, longest gap (days), usual interval and weights of a year's steps."""
    minutes = (times.values.astype("datetime64[m]").astype(np.int64))
    y = times[0].year
    end = int(np.datetime64(f"{y + 1}-01-01T00:00", "m").astype(np.int64))
    length = end - int(np.datetime64(f"{y}-01-01T00:00", "m").astype(np.int64))
    if len(times) < 2:
        return 0.0, 0.0, None, None
    gaps = np.diff(minutes)
    values, counts = np.unique(gaps, return_counts=True)
    usual = values[counts == counts.max()].max()
    weights = np.minimum(np.append(gaps, end - minutes[-1]), usual)
    longest = gaps[2 * gaps > 3 * usual].max(initial=0)
    return weights.sum() / length, longest / 1440, usual, (weights if len(values) > 1 else None)


def complete(times):
    if len(times) < 2:
        return 0
    gap = np.diff(times.values).min()
    y = times[0].year
    start, end = pd.Timestamp(f"{y}-01-01"), pd.Timestamp(f"{y + 1}-01-01")
    ends = times[0] - start <= gap and end - times[-1] <= gap
    return int(ends and cover(times)[0] >= 0.95)


def mean(values, weights):
    """The plain mean where the intervals are all the same, else weighted by time."""
    return values.mean(axis=0) if weights is None else (weights @ values) / weights.sum()


def close(a, b, what):
    if isinstance(a, float) and math.isnan(a):
        assert isinstance(b, float) and math.isnan(b), (what, a, b)
    else:
        assert abs(a - b) <= 1e-9 * max(1.0, abs(b)), (what, a, b)


with tempfile.TemporaryDirectory() as d:
    profile = d + "/p.txt"
    write_profile(profile)
    depths = [0.5, 2.0]
    subprocess.run([program, "-d", "0.5,2", "--out-dir", d, "--thaw", d + "/thaw.csv",
                    "--active-layer", d + "/layer.csv", "--yearly", d + "/yearly.csv",
                    "--permafrost", d + "/pf.csv", profile], check=True)
    thaw = pd.read_csv(d + "/thaw.csv", parse_dates=["time"])
    layer = pd.read_csv(d + "/layer.csv", parse_dates=["max_thaw_time", "first_time", "last_time"])
    yearly = pd.read_csv(d + "/yearly.csv", parse_dates=["first_time", "last_time"])
    pf = pd.read_csv(d + "/pf.csv")
    time, z, T = read_profile(profile)

years = sorted(set(time.year))
assert list(layer.year) == years and list(pf.year) == years
assert len(thaw) == len(time) and (thaw.time.values == time.values).all()
assert list(layer.complete) == [0, 1, 1, 0]

# The thaw front: nodes that stayed frozen since the start of the year before.
for s in range(len(time)):
    y = time[s].year
    window = (time.year >= y - 1) & (np.arange(len(time)) <= s)
    stayed = T[window].max(axis=0) <= TM
    k = int(np.argmax(stayed)) if stayed.any() else len(z)
    t = T[s]
    front, bottom = 0.0, 0
    pairs = [i for i in range(min(k, len(z) - 1)) if t[i] > TM >= t[i + 1]]
    if pairs:
        i = pairs[-1]
        front = z[i] + (t[i] - TM) * (z[i + 1] - z[i]) / (t[i] - t[i + 1])
    elif k == len(z) and t[-1] > TM:
        front, bottom = z[-1], 1
    close(thaw.thaw_depth_m[s], front, ("thaw", s))
    assert thaw.reached_bottom[s] == bottom
    assert thaw.surface_frozen[s] == int(t[0] <= TM and front > 0)

# The yearly products from each year's envelope.
envelope = {}
for n, y in enumerate(years):
    sel = time.year == y
    coverage, longest, usual, weights = cover(time[sel])
    M, lo, magt = T[sel].max(axis=0), T[sel].min(axis=0), mean(T[sel], weights)
    envelope[y] = M
    kind, al = fall(z, M, TM)
    row = layer.iloc[n]
    close(row.active_layer_m, 0.0 if kind == "top" else al, ("layer", y))
    assert row.reached_bottom == int(kind == "never")
    assert row.steps == sel.sum() and row.complete == complete(time[sel])
    assert row.first_time == time[sel][0] and row.last_time == time[sel][-1]
    for r in (row, pf.iloc[n]):
        close(r.coverage, coverage, ("coverage", y))
        close(r.longest_gap_days, longest, ("gap", y))
    fronts = thaw.thaw_depth_m[sel].values
    close(row.max_thaw_m, fronts.max(), ("max thaw", y))
    assert row.max_thaw_time == time[sel][int(np.argmax(fronts))]
    p = pf.iloc[n]
    if y - 1 in envelope:
        kind, table = fall(z, np.maximum(M, envelope[y - 1]), TM)
        assert kind != "never"
        close(p.permafrost_table_m, table, ("table", y))
    else:
        assert math.isnan(p.permafrost_table_m)
    kind, zaa = fall(z, M - lo, 0.1)
    if kind == "never":
        assert math.isnan(p.zaa_m) and math.isnan(p.magt_K)
    else:
        close(p.zaa_m, zaa, ("zaa", y))
        close(p.magt_K, float(np.interp(zaa, z, magt)), ("magt", y))
    assert p.complete == complete(time[sel])
    # At the depths: the samples interpolated between nodes, each step
    # holding until the next (the last for the gap before it).
    held = np.diff(time.values).astype("timedelta64[s]").astype(float) / 86400
    held = np.append(held, held[-1])
    for depth in depths:
        v = np.array([np.interp(depth, z, T[s]) for s in np.flatnonzero(sel)])
        r = yearly[(yearly.year == y) & (yearly.depth_m == depth)].iloc[0]
        close(r.min_K, v.min(), "min")
        close(r.mean_K, mean(v, weights), "mean")
        close(r.coverage, coverage, "coverage")
        close(r.max_K, v.max(), "max")
        close(r.range_K, v.max() - v.min(), "range")
        assert r.steps_above_0C == (v > TM).sum() and r.steps == len(v)
        close(r.thawing_degree_days, (held[sel] * np.maximum(v - TM, 0)).sum(), "tdd")
        close(r.freezing_degree_days, (held[sel] * np.maximum(TM - v, 0)).sum(), "fdd")
        assert r.complete == complete(time[sel])
print("checked", len(time), "steps,", len(years), "years")

"""The permafrost products against a computation of their own.

    check_products.py DEPTHSERIES

Writes two profiles, runs the program for every product on each, reads the
profile back with numpy and recomputes each product straight from its
definition:

- three years over permafrost (a yearly wave damped and delayed with depth,
  a daily wave near the surface, six-hourly steps from mid-March to early
  February);
- six years with twelve-hourly steps and a zero curtain (temperatures within
  1 K of 0 °C squeezed towards it, as latent heat holds them), a warming
  bump centred at 2.6 m (2.2 K a year for three years, then back) that opens
  a talik in the third and fourth years, and 20 days missing in the fifth
  year (not complete, but with a permafrost table and a freeze-back).
"""
import math
import subprocess
import sys
import tempfile

import numpy as np
import pandas as pd

TM = 273.15
BAND = 0.1  # the onsets' and the zero curtain's threshold, K
RUN = 5  # days an onset's run lasts
program = sys.argv[1]


def node_depths():
    return np.round(np.concatenate([np.arange(0, 1.0, 0.05), np.arange(1.0, 6.0, 0.25), np.arange(6.0, 10.01, 0.5)]), 3)


def waves(z, day):
    yearly = 15 * np.exp(-z / 1.3) * np.sin(2 * np.pi * (day - 120) / 365 - z / 1.3)
    daily = 6 * np.exp(-z / 0.15) * np.sin(2 * np.pi * (day - 0.375) - z / 0.15)
    return 270.8 + 0.03 * z + yearly + daily


def warming(z, day):
    """Waves over a warming bump, with a zero curtain."""
    years = day / 365.0
    bump = 2.2 * np.minimum(years, np.maximum(6.0 - years, 0.0)) * np.exp(-((z - 2.6) / 0.8) ** 2)
    d = waves(z, day) + bump - TM
    return TM + np.where(np.abs(d) < 1.0, 0.05 * d, d - np.sign(d) * 0.95)


def write_profile(path, z, times, temperature):
    lines = [" Soil state profile     %4d nodes,freq%10d" % (len(z), 1), " h2", " h3"]
    origin = times[0].normalize() - pd.Timedelta(days=times[0].dayofyear - 1)
    for t in times:
        kelvin = temperature(z, (t - origin) / pd.Timedelta(days=1))
        for i in range(len(z)):
            lines.append(" %4d  %3d   %2d   %2d  %3d   SM    %6.3f  %7.3f  0.1000E+00  "
                         "0.1000E+00  0.2000E+00  0.1000E-04   T" % (t.year, t.dayofyear, t.hour,
                                                                    t.minute, i + 1, z[i], kelvin[i]))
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


def rise(z, v, level):
    """Where v, at or below level at the top, first rises above it going down; None if never."""
    for i in range(1, len(v)):
        if v[i] > level:
            return z[i - 1] + (level - v[i - 1]) * (z[i] - z[i - 1]) / (v[i] - v[i - 1])
    return None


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


def day_means(time, values):
    """The plain mean of each calendar day's steps: (days, per-day values), in order."""
    days = time.normalize()
    out, keys = [], []
    for d in days.unique():
        rows = values[days == d]
        total = rows[0].copy()
        for r in rows[1:]:
            total = total + r
        keys.append(d)
        out.append(total / len(rows))
    return pd.DatetimeIndex(keys), np.array(out)


def thawed(m):
    return m > TM + BAND


def frozen(m):
    return m < TM - BAND


def season(days, means, year, warmest):
    """The index range of the season counted from the year's warmest (coldest)
    day: to that day of the next year, or the end of the days; None without a
    day in the year."""
    def extreme(y):
        idx = np.flatnonzero(days.year == y)
        if len(idx) == 0:
            return None
        return idx[np.argmax(means[idx])] if warmest else idx[np.argmin(means[idx])]
    start = extreme(year)
    if start is None:
        return None
    end = extreme(year + 1)
    return start, (len(days) if end is None else end)


def first_run(days, means, start, end, test):
    """The first day i in [start, end) that starts RUN consecutive days passing test."""
    for i in range(start, end):
        span = range(i, i + RUN)
        if i + RUN <= len(days) and all(test(means[k]) for k in span) and \
                (days[i + RUN - 1] - days[i]).days == RUN - 1:
            return i
    return None


def onsets(days, means, year):
    """Thaw onset, freeze-up onset and the zero curtain's days of a year's seasons."""
    thaw = freeze = curtain = None
    s = season(days, means, year, False)
    if s and frozen(means[s[0]]):
        i = first_run(days, means, s[0], s[1], thawed)
        thaw = None if i is None else days[i]
    s = season(days, means, year, True)
    if s and thawed(means[s[0]]):
        i = first_run(days, means, s[0], s[1], frozen)
        if i is not None:
            freeze = days[i]
            last = max(k for k in range(s[0], i) if thawed(means[k]))
            # Within ±0.1 °C: neither above +0.1 °C nor below -0.1 °C.
            curtain = sum(1 for k in range(last + 1, i)
                          if not thawed(means[k]) and not frozen(means[k]))
    return thaw, freeze, curtain


def same_date(a, b, what):
    if b is None:
        assert isinstance(a, float) and math.isnan(a), (what, a)
    else:
        assert a == b.strftime("%Y-%m-%d"), (what, a, b)


def close(a, b, what):
    if b is None or (isinstance(b, float) and math.isnan(b)):
        assert isinstance(a, float) and math.isnan(a), (what, a, b)
    else:
        assert abs(a - b) <= 1e-9 * max(1.0, abs(b)), (what, a, b)


def check(name, times, temperature, depths, expect_complete, expect_talik):
    with tempfile.TemporaryDirectory() as d:
        profile = d + "/p.txt"
        write_profile(profile, node_depths(), times, temperature)
        subprocess.run([program, "-d", ",".join(map(str, depths)), "--out-dir", d,
                        "--thaw", d + "/thaw.csv", "--active-layer", d + "/layer.csv",
                        "--yearly", d + "/yearly.csv", "--permafrost", d + "/pf.csv", profile],
                       check=True)
        thaw = pd.read_csv(d + "/thaw.csv", parse_dates=["time"])
        layer = pd.read_csv(d + "/layer.csv", parse_dates=["max_thaw_time", "first_time", "last_time"])
        yearly = pd.read_csv(d + "/yearly.csv", parse_dates=["first_time", "last_time"])
        pf = pd.read_csv(d + "/pf.csv")
        time, z, T = read_profile(profile)

    years = sorted(set(time.year))
    assert list(layer.year) == years and list(pf.year) == years
    assert len(thaw) == len(time) and (thaw.time.values == time.values).all()
    assert list(layer.complete) == expect_complete, list(layer.complete)

    # The thaw front: nodes that stayed frozen since the start of the year
    # before; and the talik seen at a step, under the deepest node above them
    # that has not been at or below 0 °C for the last 365 days.
    year_max = {y: T[time.year == y].max(axis=0) for y in years}
    running = None
    minutes = time.values.astype("datetime64[m]").astype(np.int64)
    last_frozen = np.full(len(z), minutes[0])
    based = 0  # steps that see a talik
    for s in range(len(time)):
        y = time[s].year
        running = T[s] if s == 0 or time[s - 1].year != y else np.maximum(running, T[s])
        since = running if y - 1 not in year_max else np.maximum(running, year_max[y - 1])
        stayed = since <= TM
        k = int(np.argmax(stayed)) if stayed.any() else len(z)
        t = T[s]
        last_frozen[t <= TM] = minutes[s]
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
        kind, surface = fall(z, t, TM)
        close(thaw.surface_thaw_m[s], 0.0 if kind == "top" else surface, ("surface thaw", s))
        unfrozen = [j for j in range(k) if minutes[s] - last_frozen[j] >= 365 * 1440]
        base = None
        if k < len(z) and unfrozen:
            base = fall(z[unfrozen[-1]:], t[unfrozen[-1]:], TM)[1]
        close(thaw.talik_bottom_m[s], base, ("talik bottom", s))
        based += base is not None
    assert (based > 0) == bool(expect_talik), based

    # Daily means at every node and at each depth, for the onsets and the
    # freeze-back.
    node_days, node_means = day_means(time, T)
    depth_days = {}
    for depth in depths:
        v = np.array([np.interp(depth, z, T[s]) for s in range(len(time))])
        depth_days[depth] = day_means(time, v[:, None])

    # The yearly products from each year's envelopes.
    envelope = {}
    taliks = []
    held = np.diff(time.values).astype("timedelta64[s]").astype(float) / 86400
    held = np.append(held, held[-1])
    for n, y in enumerate(years):
        sel = time.year == y
        whole = complete(time[sel])
        coverage, longest, usual, weights = cover(time[sel])
        M, lo, magt = T[sel].max(axis=0), T[sel].min(axis=0), mean(T[sel], weights)
        envelope[y] = M
        kind, al = fall(z, M, TM)
        al = 0.0 if kind == "top" else al
        row, p = layer.iloc[n], pf.iloc[n]
        table = None
        if y - 1 in envelope:
            kind_p, table = fall(z, np.maximum(M, envelope[y - 1]), TM)
            assert kind_p != "never"
        close(p.permafrost_table_m, table, ("table", y))
        # Seasonal freezing and the talik, from the minimum envelope; a talik
        # needs the permafrost table and a complete year.
        freeze, talik, top, bottom = al, 0, None, None
        if lo[0] > TM:
            freeze = None
            if table is not None and whole:
                talik, top = 1, 0.0
        else:
            r = rise(z, lo, TM)
            if r is not None and (table is None or r < table):
                freeze = r
                if table is not None and whole:
                    talik, top = 1, r
        if talik:
            below = z > top if top > 0 else z >= top
            bottom = fall(z[below], lo[below], TM)[1]
            taliks.append(y)
        close(p.seasonal_freeze_m, freeze, ("seasonal freeze", y))
        assert p.talik == talik, (y, p.talik)
        close(p.talik_top_m, top, ("talik top", y))
        close(p.talik_bottom_m, bottom, ("talik bottom", y))
        # The active layer: the layer that thaws and refreezes; from the
        # envelope without a talik.
        close(row.active_layer_m, freeze if talik else al, ("layer", y))
        assert row.reached_bottom == int(not talik and kind == "never")
        assert row.steps == sel.sum() and row.complete == whole
        assert row.first_time == time[sel][0] and row.last_time == time[sel][-1]
        for r in (row, p):
            close(r.coverage, coverage, ("coverage", y))
            close(r.longest_gap_days, longest, ("gap", y))
        fronts = thaw.thaw_depth_m[sel].values
        close(row.max_thaw_m, fronts.max(), ("max thaw", y))
        assert row.max_thaw_time == time[sel][int(np.argmax(fronts))]
        kind, zaa = fall(z, M - lo, 0.1)
        if kind == "never":
            assert math.isnan(p.zaa_m) and math.isnan(p.magt_K)
        else:
            close(p.zaa_m, zaa, ("zaa", y))
            close(p.magt_K, float(np.interp(zaa, z, magt)), ("magt", y))
        assert p.complete == whole
        # The freeze-back: from the top node's warmest day, the first day all
        # nodes down to the permafrost table (the talik's top) are frozen.
        reach = top if talik else table
        end = None
        s = season(node_days, node_means[:, 0], y, True)
        if reach is not None and reach > z[0] and s and node_means[s[0], 0] > TM:
            upper = z <= reach
            done = [i for i in range(*s) if (node_means[i, upper] <= TM).all()]
            end = node_days[done[0]] if done else None
        same_date(p.freeze_back_end, end, ("freeze back", y))
        # At the depths: the samples interpolated between nodes, each step
        # holding until the next (the last for the gap before it).
        for depth in depths:
            v = np.array([np.interp(depth, z, T[s]) for s in np.flatnonzero(sel)])
            r = yearly[(yearly.year == y) & (yearly.depth_m == depth)].iloc[0]
            close(r.min_K, v.min(), "min")
            close(r.mean_K, mean(v, weights), "mean")
            close(r.coverage, coverage, "coverage")
            close(r.longest_gap_days, longest, "gap")
            close(r.max_K, v.max(), "max")
            close(r.range_K, v.max() - v.min(), "range")
            assert r.steps_above_0C == (v > TM).sum() and r.steps == len(v)
            close(r.thawing_degree_days, (held[sel] * np.maximum(v - TM, 0)).sum(), "tdd")
            close(r.freezing_degree_days, (held[sel] * np.maximum(TM - v, 0)).sum(), "fdd")
            assert r.complete == whole
            days, means = depth_days[depth]
            thaw_on, freeze_on, curtain = onsets(days, means[:, 0], y)
            same_date(r.thaw_onset, thaw_on, ("thaw onset", y, depth))
            same_date(r.freeze_onset, freeze_on, ("freeze onset", y, depth))
            close(r.zero_curtain_days, None if curtain is None else float(curtain),
                  ("zero curtain", y, depth))
    assert taliks == expect_talik, taliks
    print(name, "checked", len(time), "steps,", len(years), "years; talik in", taliks, "and at",
          based, "steps")


six_hourly = pd.date_range("2009-03-15", periods=4 * (365 * 2 + 366 - 40), freq="6H")
check("waves:", six_hourly, waves, [0.5, 2.0], [0, 1, 1, 0], [])

twelve_hourly = pd.date_range("2010-01-01", "2015-09-30 12:00", freq="12H")
gap = (twelve_hourly >= "2014-05-30") & (twelve_hourly < "2014-06-19")
check("warming:", twelve_hourly[~gap], warming, [0.5, 2.0, 2.6], [1, 1, 1, 1, 0, 0],
      [2012, 2013])

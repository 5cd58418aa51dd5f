"""The scores against the model and observations, recomputed from their definitions.

    check_scores.py DEPTHSERIES

Writes a year of a six-hourly model run whose times are two hours ahead of
UTC (--time-offset +02:00), three days of it missing, and an hourly borehole: the model's own waves at
each sensor depth plus known noise, +0.5 K at 1.5 m (a bias of -0.5 K), a missing week at
0.75 m, half of 15 March missing at 1.5 m (the day is dropped), a sensor at
a node (0.2 m) and one below the deepest node (7 m). The same borehole is
read as GTN-P CSV and as tidy CSV with times one hour ahead of UTC; both give
the scores recomputed here with numpy and pandas, to 1e-9. Then a borehole
of two spring months (seasons with no day), one outside the model's time,
and bad files.
"""
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
import pandas as pd

TM = 273.15
program = sys.argv[1]
NODES = np.array([0.0, 0.2, 0.5, 1.0, 2.0, 3.0, 5.0])
SENSORS = [0.2, 0.75, 1.5, 7.0]
DAY = 86400


def truth(z, seconds):
    day = seconds / DAY
    yearly = 10 * np.exp(-z / 1.5) * np.sin(2 * np.pi * (day - 120) / 366 - z / 1.5)
    daily = 3 * np.exp(-z / 0.2) * np.sin(2 * np.pi * day - z / 0.2)
    return 271.0 + 0.05 * z + yearly + daily


def seconds_of(times):
    return ((times - pd.Timestamp("1970-01-01")) // pd.Timedelta(seconds=1)).to_numpy()


def write_profile(path, times):
    """Six-hourly steps written in local time (UTC+2); returns the node values read back."""
    lines = [" Soil state profile     %4d nodes,freq%10d" % (len(NODES), 1), " h2", " h3"]
    values = []
    for t in times:
        local = t + pd.Timedelta(hours=2)
        kelvin = truth(NODES, (t - pd.Timestamp("1970-01-01")) / pd.Timedelta(seconds=1))
        texts = ["%7.3f" % k for k in kelvin]
        values.append([float(x) for x in texts])
        for i in range(len(NODES)):
            lines.append(" %4d  %3d   %2d   %2d  %3d   SM    %6.3f  %s  0.1000E+00  "
                         "0.1000E+00  0.2000E+00  0.1000E-04   T" % (local.year, local.dayofyear,
                                                                    local.hour, local.minute, i + 1,
                                                                    NODES[i], texts[i]))
    with open(path, "w") as f:
        f.write("\r\n".join(lines) + "\r\n")
    return np.array(values)


def model_at(values, z):
    """The depth series' interpolation between the bracketing nodes."""
    for j in range(1, len(NODES)):
        if NODES[j] >= z and NODES[j - 1] <= z:
            if z == NODES[j]:
                return values[:, j]
            d1 = NODES[j] - z
            d2 = z - NODES[j - 1]
            return (d1 * values[:, j - 1] + d2 * values[:, j]) / (d1 + d2)
    return None


def daily(seconds, values):
    """Each value holds until the next, at most the most common interval; NaN holds nothing."""
    gaps = np.diff(seconds)
    gaps = gaps[gaps > 0]
    counts = pd.Series(gaps).value_counts()
    hold = int(counts[counts == counts.max()].index.min())
    total, covered = {}, {}
    for i, (t, v) in enumerate(zip(seconds, values)):
        end = t + hold if i + 1 == len(seconds) else min(t + hold, seconds[i + 1])
        if math.isnan(v):
            continue
        while t < end:
            day = t // DAY
            until = min(end, (day + 1) * DAY)
            total[day] = total.get(day, 0.0) + v * (until - t)
            covered[day] = covered.get(day, 0) + (until - t)
            t = until
    return {d: (total[d] / covered[d], covered[d] / DAY) for d in covered}


def scores(m, o):
    if len(m) == 0:
        return [0] + [None] * 6
    e = m - o
    so, sm = o.std(), m.std()
    sso = ((o - o.mean()) ** 2).sum()
    return [len(m), e.mean(), np.abs(e).mean(), math.sqrt((e ** 2).mean()),
            np.corrcoef(m, o)[0, 1] if sm > 0 and so > 0 else None,
            sm / so if so > 0 else None, 1 - (e ** 2).sum() / sso if sso > 0 else None]


def expected(model_seconds, values, observed, min_cover=0.75):
    rows = []
    for z, (t, kelvin) in observed.items():
        m = model_at(values, z)
        if m is None:
            continue
        md, od = daily(model_seconds, m), daily(t, kelvin)
        days = sorted(d for d in od if d in md and od[d][1] >= min_cover and md[d][1] >= min_cover)
        frame = pd.DataFrame({"m": [md[d][0] for d in days], "o": [od[d][0] for d in days]},
                             index=pd.to_datetime(np.array(days, dtype=np.int64), unit="D"))
        rows.append([z, "all"] + scores(frame.m.to_numpy(), frame.o.to_numpy()))
        if len(frame):
            for y in range(frame.index.year.min(), frame.index.year.max() + 1):
                f = frame[frame.index.year == y]
                rows.append([z, str(y)] + scores(f.m.to_numpy(), f.o.to_numpy()))
        for name, months in (("DJF", (12, 1, 2)), ("MAM", (3, 4, 5)), ("JJA", (6, 7, 8)),
                             ("SON", (9, 10, 11))):
            f = frame[frame.index.month.isin(months)]
            rows.append([z, name] + scores(f.m.to_numpy(), f.o.to_numpy()))
    return rows


def run(args, status):
    r = subprocess.run([program] + args, capture_output=True, text=True)
    if r.returncode != status:
        sys.exit("%s: status %d, expected %d\n%s" % (args, r.returncode, status, r.stderr))
    return r.stderr


def compare(path, rows, what):
    got = pd.read_csv(path, dtype={"period": str}, keep_default_na=False)
    assert list(got.columns) == ["depth_m", "period", "n_days", "bias_K", "mae_K", "rmse_K", "r",
                                 "sd_ratio", "nse"], what
    if len(got) != len(rows):
        sys.exit("%s: %d rows, expected %d:\n%s" % (what, len(got), len(rows), got))
    for (_, g), e in zip(got.iterrows(), rows):
        assert g.depth_m == e[0] and g.period == e[1] and g.n_days == e[2], (what, list(g), e)
        for name, v in zip(["bias_K", "mae_K", "rmse_K", "r", "sd_ratio", "nse"], e[3:]):
            if v is None:
                assert g[name] == "", (what, name, list(g), e)
            elif abs(float(g[name]) - v) > 1e-9:
                sys.exit("%s: %s %s %s: %s, expected %.17g" % (what, g.depth_m, g.period, name,
                                                             g[name], v))


def write_gtnp(path, times, observed):
    with open(path, "w") as f:
        f.write("Date/Depth," + ",".join("%g" % z for z in observed) + "\n")
        for i, t in enumerate(times):
            cells = []
            for z in observed:
                k = observed[z][i]
                cells.append("-999" if math.isnan(k) else "%.3f" % (k - TM))
            f.write(t.strftime("%Y-%m-%d %H:%M:%S") + "," + ",".join(cells) + "\n")


def write_tidy(path, times, observed):
    with open(path, "w") as f:
        f.write("time,depth_m,temperature_C\n")
        for i, t in enumerate(times):
            ahead = (t + pd.Timedelta(hours=1)).strftime("%Y-%m-%dT%H:%M")
            for z in observed:
                k = observed[z][i]
                f.write("%s+01:00,%g,%s\n" % (ahead, z, "" if math.isnan(k) else "%.3f" % (k - TM)))


def borehole(times, rng):
    s = seconds_of(times).astype(float)
    observed = {}
    for z in SENSORS:
        k = truth(z, s) + rng.normal(0, 0.2, len(s)) + (0.5 if z == 1.5 else 0.0)
        observed[z] = k
    week = (times >= "2020-06-10") & (times < "2020-06-17")
    observed[0.75][week] = np.nan
    half = (times >= "2020-03-15 12:00") & (times < "2020-03-16")
    observed[1.5][half] = np.nan
    return observed


def read_back(times, observed):
    """The values as the file holds them (three decimals of °C)."""
    s = seconds_of(times)
    return {z: (s, np.array([np.nan if math.isnan(k) else float("%.3f" % (k - TM)) + TM
                             for k in v])) for z, v in observed.items()}


def main():
    rng = np.random.default_rng(37)
    with tempfile.TemporaryDirectory() as d:
        model_times = pd.date_range("2020-01-01", "2020-12-31 18:00", freq="6h")
        # Three days the model did not write: a gap that stays a gap.
        model_times = model_times[(model_times < "2020-09-01") | (model_times >= "2020-09-04")]
        profile = os.path.join(d, "profile.txt")
        values = write_profile(profile, model_times)
        model_seconds = seconds_of(model_times)

        times = pd.date_range("2020-01-01", "2020-12-31 23:00", freq="1h")
        observed = borehole(times, rng)
        gtnp, tidy, out = (os.path.join(d, n) for n in ("b.csv", "b_tidy.csv", "scores.csv"))
        write_gtnp(gtnp, times, observed)
        write_tidy(tidy, times, observed)
        rows = expected(model_seconds, values, read_back(times, observed))
        # The half-covered day is dropped, the leap day is scored, the deep sensor is not.
        all_rows = {r[0]: r for r in rows if r[1] == "all"}
        assert all_rows[1.5][2] == 365 - 3 and all_rows[0.2][2] == 366 - 3, all_rows
        assert all_rows[0.75][2] == 366 - 3 - 7 and 7.0 not in all_rows
        assert abs(all_rows[1.5][3] + 0.5) < 0.05, all_rows[1.5]
        base = [profile, "--time-offset", "+02:00", "--scores", out, "--observations"]
        err = run(base + [gtnp], 4)
        assert "sensor at 7 m gets no scores" in err, err
        compare(out, rows, "GTN-P")
        os.remove(out)
        run(base + [tidy], 4)
        compare(out, rows, "tidy, UTC+1")
        # Without the model's offset the days shift by two hours: other scores.
        run([profile, "--scores", out, "--observations", gtnp], 4)
        assert pd.read_csv(out).bias_K.iloc[0] != rows[0][3]

        # Two spring months: seasons with no day are rows of n 0 and empty scores.
        spring = (times >= "2020-04-01") & (times < "2020-06-01")
        part = {z: v[spring] for z, v in observed.items() if z != 7.0}
        write_gtnp(gtnp, times[spring], part)
        run(base + [gtnp], 0)
        rows = expected(model_seconds, values, read_back(times[spring], part))
        assert [r[2] for r in rows if r[1] in ("DJF", "JJA", "SON")] == [0] * 9
        compare(out, rows, "spring")

        # A borehole of another time: reported, nothing scored.
        later = pd.date_range("2030-01-01", periods=100, freq="1h")
        write_gtnp(gtnp, later, {0.5: truth(0.5, seconds_of(later).astype(float))})
        err = run(base + [gtnp], 4)
        assert "no observation falls within the model's time" in err, err
        got = pd.read_csv(out)
        assert list(got.period) == ["all", "DJF", "MAM", "JJA", "SON"] and not got.n_days.any()

        # Bad files: one line naming file, line and field, status 8, nothing written.
        os.remove(out)
        bad = os.path.join(d, "bad.csv")
        for text, where in (
            ("time,depth_m,temperature_C\n2020-01-01T01:00Z,0.5,1\n2020-01-01T00:00Z,0.5,1\n",
             "line 3, field 1: the time 2020-01-01T00:00Z is before the time of line 2"),
            ("time,depth_m,temperature_K\n2020-01-01,0.5,warm\n", "line 2, field 3"),
            ("Date/Depth,0.5,1\n2020-01-01 00:00:00,1,2\n2020-13-01 00:00:00,1,2\n",
             "line 3, field 1: not an ISO 8601 time"),
            ("Date/Depth,0.5,x\n", "line 1, field 3: not a depth"),
            ("depth,time\n", "line 1: not a GTN-P header"),
        ):
            with open(bad, "w") as f:
                f.write(text)
            err = run(base + [bad], 8)
            assert err.strip().endswith(where) or where in err, (err, where)
            assert len(err.strip().splitlines()) == 1 and bad in err, err
            assert not os.path.exists(out)
    print("scores match their definitions")


main()

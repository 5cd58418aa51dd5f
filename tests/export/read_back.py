"""The CSV and NetCDF files as pandas and xarray read them.

    read_back.py DEPTHSERIES PROFILE

Runs the program on the example profile in a temporary folder, then checks
shapes, times and values through the readers that users take to them.
"""
import math
import subprocess
import sys
import tempfile

import numpy as np
import pandas as pd
import xarray as xr

program, profile = sys.argv[1], sys.argv[2]
depths = ["0.1", "0.5", "5"]


def run(*args):
    # Status 4: a depth (5 m) that no step brackets; the files are written.
    done = subprocess.run([program, *args, profile])
    assert done.returncode in (0, 4), done.returncode


def rows(path):
    """The profile's node rows, in columns: (time, node) arrays of floats."""
    with open(path) as f:
        lines = f.read().splitlines()
    nodes = int(lines[0][24:28])
    data = lines[3:]
    steps = len(data) // nodes
    temps = np.array([float(l[42:49]) for l in data[: steps * nodes]]).reshape(steps, nodes)
    depth = np.array([float(l[34:40]) for l in data[: steps * nodes]]).reshape(steps, nodes)
    return steps, nodes, depth, temps


steps, nodes, node_depth, node_temp = rows(profile)
with tempfile.TemporaryDirectory() as d:
    args = [a for depth in depths for a in ("-d", depth)]
    run("--format", "csv", "--output", f"{d}/s.csv", *args)
    run("--format", "netcdf", "--output", f"{d}/s.nc", *args)
    run("--nodes", "--output", f"{d}/n.nc")

    df = pd.read_csv(f"{d}/s.csv", parse_dates=["time"])
    assert list(df.columns) == ["time", "depth_m", "uscs", "temperature_K", "water", "ice",
                                "water_ice", "vapour", "ft_flag"], df.columns
    assert str(df["time"].dtype) == "datetime64[ns]", df.dtypes
    # 5 m lies below the bottom node: two depths at every step.
    assert df.shape == (2 * steps, 9), df.shape
    assert df["time"].iloc[0] == pd.Timestamp("2008-04-14T00:00")
    assert df["time"].iloc[-1] == pd.Timestamp("2008-04-16T23:00")
    assert set(df["ft_flag"]) <= {"F", "P", "T"}, set(df["ft_flag"])

    ds = xr.open_dataset(f"{d}/s.nc")
    assert ds.temperature.dims == ("time", "depth")
    assert ds.temperature.shape == (steps, 3)
    assert list(ds.depth.values) == [0.1, 0.5, 5.0]
    assert ds.time.values[0] == np.datetime64("2008-04-14T00:00")
    assert (np.diff(ds.time.values) == np.timedelta64(60, "m")).all()
    # The missing depth is masked (NaN after decoding), the others not.
    assert ds.temperature.sel(depth=5.0).isnull().all()
    assert ds.temperature.sel(depth=0.5).notnull().all()
    assert ds.uscs.dtype.kind == "S" and ds.uscs.values[0, 0] == b"SM"

    # CSV and NetCDF hold the same doubles, row for row. pandas' default
    # float parser may miss the last bit; its round-trip parser does not.
    exact = pd.read_csv(f"{d}/s.csv", parse_dates=["time"], float_precision="round_trip")
    for name in ("temperature_K", "water", "ice", "water_ice", "vapour"):
        assert np.allclose(df[name].values, exact[name].values, rtol=1e-13, atol=0), name
    for depth in (0.1, 0.5):
        from_csv = exact[exact["depth_m"] == depth].set_index("time")
        from_nc = ds.sel(depth=depth).to_dataframe()
        for csv_name, nc_name in (("temperature_K", "temperature"), ("water", "water"),
                                  ("ice", "ice"), ("water_ice", "water_ice"),
                                  ("vapour", "vapour")):
            assert (from_csv[csv_name].values == from_nc[nc_name].values).all(), (depth, nc_name)
        flags = [chr(int(c)) for c in from_nc["ft_flag"].values]
        assert flags == list(from_csv["ft_flag"]), depth

    # A few values by hand: 0.1 m lies between nodes at 0.091 and 0.108 m.
    t0 = ds.temperature.isel(time=0).sel(depth=0.1).item()
    assert math.isclose(t0, 273.634, abs_tol=5e-4), t0

    # A user's actual_range is numbers of the variable's own type, which
    # xarray keeps beside values it decodes as before.
    run("--format", "netcdf", "--output", f"{d}/r.nc", *args,
        "--attribute", "temperature:actual_range=250,3d2",
        "--attribute", "ft_flag:actual_range=70 84")
    rd = xr.open_dataset(f"{d}/r.nc")
    rng = rd.temperature.attrs["actual_range"]
    assert rng.dtype == np.float64 and list(rng) == [250.0, 300.0], rng
    flag_range = xr.open_dataset(f"{d}/r.nc", mask_and_scale=False).ft_flag.attrs["actual_range"]
    assert flag_range.dtype == np.int16 and list(flag_range) == [70, 84], flag_range
    assert rd.temperature.equals(ds.temperature)
    assert (rd.time.values == ds.time.values).all()

    nd = xr.open_dataset(f"{d}/n.nc")
    assert nd.attrs["featureType"] == "timeSeriesProfile"
    # The profile's first two lines, as the model wrote them, on both forms.
    with open(profile) as f:
        header = "\n".join(f.readline().strip() for _ in range(2))
    assert nd.attrs["profile_header"] == header, nd.attrs["profile_header"]
    assert ds.attrs["profile_header"] == header, ds.attrs["profile_header"]
    assert nd.temperature.dims == ("time", "depth")
    assert nd.temperature.shape == (steps, nodes)
    assert nd.depth.dims == ("depth",)
    assert "depth" in nd.temperature.coords
    assert (nd.depth.values == node_depth[0]).all()
    # A depth axis to select on: 0.1 m is nearest the node at 0.108 m.
    near = nd.temperature.sel(depth=0.1, method="nearest")
    assert near.depth.item() == 0.108 and (near.values == node_temp[:, 8]).all()
    assert (nd.temperature.values == node_temp).all()
    assert (nd.time.values == ds.time.values).all()

print("pandas and xarray read the files as written")

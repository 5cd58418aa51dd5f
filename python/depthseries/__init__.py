"""Soil state profiles read by depthseries' own reader.

open_dataset(path) gives every node of a profile as an xarray Dataset, with
the variables of the program's ``--nodes`` NetCDF file; Profile gives the
header, the index of time steps and the rows of any range of steps as numpy
arrays. A profile that cannot be read raises ProfileError (a ValueError)
with the program's own message.
"""

import numpy as np

from ._depthseries import ProfileError, open_profile, read_steps

__all__ = ["ProfileError", "Profile", "open_dataset", "DepthseriesBackend"]

# The value variables, as the --nodes file names and describes them.
_VALUES = (
    ("temperature", "ground temperature", "soil_temperature", "K"),
    ("water", "water content", None, None),
    ("ice", "ice content", None, None),
    ("water_ice", "water plus ice content", None, None),
    ("vapour", "vapour content", None, None),
)

_DEPTH_ATTRS = {
    "standard_name": "depth",
    "long_name": "depth below the surface",
    "units": "m",
    "positive": "down",
}


class Profile:
    """A profile file: its header and the index of its time steps.

    Each read opens the file afresh, so reads from several threads share
    nothing and run at once (the interpreter's lock is released while the
    file is read).
    """

    def __init__(self, path):
        self.path = str(path)
        info = open_profile(self.path)
        self.node_count = info["node_count"]
        self.freq_id = info["freq_id"]
        self.first_line = info["first_line"]
        self.second_line = info["second_line"]
        #: minutes since 1970-01-01 of each step
        self.minutes = info["minutes"]
        #: byte offset and line number of each step's first row
        self.offsets = info["offsets"]
        self.first_lines = info["first_lines"]
        #: depth set k (a row of depths) holds from step depth_steps[k] on
        self.depth_steps = info["depth_steps"]
        self.depths = info["depths"]
        #: "whole", or how a cut-off file ended
        self.end = info["end"]

    def __len__(self):
        return len(self.minutes)

    @property
    def times(self):
        """The steps' times as numpy datetime64[m]."""
        return self.minutes.astype("datetime64[m]")

    @property
    def header_text(self):
        """Lines 1 and 2 of the header, trimmed, as the NetCDF file keeps them."""
        lines = [line.strip(" ") for line in (self.first_line, self.second_line)]
        return "\n".join(line for line in lines if line)

    def read(self, first=0, count=None):
        """Steps first .. first+count-1 (fewer at the end): a dict of
        (steps, nodes) arrays temperature, water, ice, water_ice, vapour,
        depth and ft_flag, and the steps' minutes."""
        if count is None:
            count = len(self) - first
        return read_steps(self.path, int(first), int(max(count, 0)))


def open_dataset(path):
    """Every node of the profile at path as an xarray Dataset (time, depth)."""
    import xarray as xr

    profile = Profile(path)
    rows = profile.read()
    dims = ("time", "depth")
    data_vars = {}
    for name, long_name, standard_name, units in _VALUES:
        attrs = {"long_name": long_name}
        if standard_name:
            attrs["standard_name"] = standard_name
        if units:
            attrs["units"] = units
        data_vars[name] = (dims, rows[name], attrs)
    data_vars["ft_flag"] = (dims, rows["ft_flag"], {"long_name": "freeze/thaw flag"})

    first_depths = profile.depths[0] if len(profile.depths) else rows["depth"][0]
    coords = {
        "time": ("time", rows["minutes"].astype("datetime64[m]").astype("datetime64[ns]"),
                 {"standard_name": "time", "long_name": "time", "axis": "T"}),
        "depth": ("depth", np.asarray(first_depths, dtype=float), dict(_DEPTH_ATTRS, axis="Z")),
    }
    attrs = {
        "Conventions": "CF-1.10",
        "featureType": "timeSeriesProfile",
        "title": "Soil state profile, every node",
        "source": profile.path,
    }
    if profile.header_text:
        attrs["profile_header"] = profile.header_text
    attrs["freq_id"] = np.int32(profile.freq_id)
    if len(profile.depth_steps) > 1:
        # The depths change between steps: each step's, beside the first's.
        data_vars["node_depth"] = (
            dims,
            rows["depth"],
            dict(_DEPTH_ATTRS, long_name="depth of the node at each time step"),
        )
    return xr.Dataset(data_vars, coords=coords, attrs=attrs)


def _backend_base():
    try:
        from xarray.backends import BackendEntrypoint
    except ImportError:  # xarray is not installed: the reader works without it
        return object
    return BackendEntrypoint


class DepthseriesBackend(_backend_base()):
    """The xarray backend: xr.open_dataset(path, engine=DepthseriesBackend)."""

    description = "Soil state profiles (every node) read by depthseries"
    open_dataset_parameters = ("filename_or_obj", "drop_variables")

    def open_dataset(self, filename_or_obj, *, drop_variables=None):
        ds = open_dataset(filename_or_obj)
        if drop_variables:
            ds = ds.drop_vars(drop_variables, errors="ignore")
        return ds

    def guess_can_open(self, filename_or_obj):
        return False

// The compiled part of the Python package: a profile opened through the
// caller interface. Every call makes its own reader, so calls on different
// threads share nothing; the reads run with the interpreter's lock released.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "profile/calendar.h"
#include "profile/reader_api.h"

namespace py = pybind11;
using depthseries::NodeRow;
using depthseries::ProfileEnd;
using depthseries::ProfileFileReader;
using depthseries::ProfileIndex;
using depthseries::RecordFailure;

namespace {

// ProfileError, created at import; raise_failure fills in its fields.
py::object& profile_error() {
  // Held through a pointer that is never deleted, so no py::object destructor runs at process
  // exit.
  static py::object* error = new py::object();
  return *error;
}

// The failure as a ProfileError with the program's words (every line it
// would print, less the last line end) and the parts a caller tests on.
[[noreturn]] void raise_failure(const RecordFailure& f, const std::string& path) {
  // Trailing CR and LF are stripped, so "text\r\n" becomes "text"; the same string is the
  // exception's argument and its message attribute.
  std::string message(f.text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  // Calling the class makes an instance, which then takes the fields a caller tests on.
  py::object error = profile_error()(message);
  error.attr("message") = message;
  // The profile, not the internal record a field conversion names.
  error.attr("file") = path;
  error.attr("line") = f.line;
  error.attr("condition") = f.condition;
  error.attr("status") = f.status;
  // The filled instance itself is set as the pending exception, so its attributes reach Python;
  // error_already_set lets pybind11 pass it on unchanged.
  PyErr_SetObject(profile_error().ptr(), error.ptr());
  throw py::error_already_set();
}

const char* end_name(ProfileEnd end) {
  switch (end) {
    case ProfileEnd::kWhole:
      return "whole";
    case ProfileEnd::kCutStep:
      return "cut_step";
    case ProfileEnd::kBlankLines:
      return "blank_lines";
    case ProfileEnd::kBlockMismatch:
      return "block_mismatch";
  }
  // A value outside the four named cases is reported as "whole".
  return "whole";
}

template <typename T>
py::array_t<T> to_array(std::vector<T>&& values, std::vector<py::ssize_t> shape) {
  // The vector moves to the heap and the capsule deletes it when the array is collected, so the
  // array uses its buffer without a copy.
  auto* owner = new std::vector<T>(std::move(values));
  py::capsule free_it(owner, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(shape, owner->data(), free_it);
}

// The header and the step index of a file.
struct Opened {
  int node_count = 0;
  int freq_id = 0;
  std::string first_line, second_line;
  ProfileIndex index;
};

py::dict open_profile(const std::string& path) {
  auto opened = std::make_unique<Opened>();
  bool ok;
  RecordFailure failure{};
  {
    // The lock is released only while the reader runs; a failure is copied out and raised after
    // the scope, once the lock is back, since raising uses the Python API.
    py::gil_scoped_release release;
    ProfileFileReader reader;
    ok = reader.open(path.c_str()) && reader.index(&opened->index);
    if (ok) {
      opened->node_count = reader.node_count();
      opened->freq_id = reader.freq_id();
      opened->first_line = reader.first_line();
      opened->second_line = reader.second_line();
    } else {
      failure = reader.failure();
    }
  }
  if (!ok) raise_failure(failure, path);

  const ProfileIndex& index = opened->index;
  const auto steps = static_cast<py::ssize_t>(index.steps.size());
  std::vector<std::int64_t> minutes(index.steps.size()), offsets(index.steps.size()),
      lines(index.steps.size());
  for (std::size_t s = 0; s < index.steps.size(); ++s) {
    const auto& t = index.steps[s].time;
    // The same minute count step_minutes gives for a row, here from the index's step time.
    minutes[s] =
        depthseries::minutes_since_year_start(1970, t.year, t.day_of_year, t.hour, t.minute);
    offsets[s] = index.steps[s].offset;
    lines[s] = index.steps[s].first_line;
  }
  // The index's step numbers are widened to 64-bit integers for the array.
  std::vector<std::int64_t> depth_steps(index.depth_steps.begin(), index.depth_steps.end());
  const auto sets = static_cast<py::ssize_t>(depth_steps.size());
  std::vector<double> depths(index.depths);

  py::dict d;
  d["path"] = path;
  d["node_count"] = opened->node_count;
  d["freq_id"] = opened->freq_id;
  d["first_line"] = opened->first_line;
  d["second_line"] = opened->second_line;
  d["minutes"] = to_array(std::move(minutes), {steps});
  d["offsets"] = to_array(std::move(offsets), {steps});
  d["first_lines"] = to_array(std::move(lines), {steps});
  d["depth_steps"] = to_array(std::move(depth_steps), {sets});
  // The flat depths are shown as one row of node_count values for each entry of depth_steps.
  d["depths"] = to_array(std::move(depths), {sets, opened->node_count});
  d["end"] = end_name(index.end);
  return d;
}

// Steps first .. first+count-1, every node: one (steps, nodes) array a field.
py::dict read_steps(const std::string& path, long long first, long long count) {
  // Checked before the two values size any buffer or reach the reader.
  if (first < 0 || count < 0) throw py::value_error("first and count must not be negative");
  std::vector<NodeRow> rows;
  long long read = 0;
  int nodes = 0;
  bool ok;
  RecordFailure failure{};
  ProfileEnd end = ProfileEnd::kWhole;
  {
    py::gil_scoped_release release;
    ProfileFileReader reader;
    ok = reader.open(path.c_str());
    if (ok) {
      nodes = reader.node_count();
      // Room for count steps of every node; read_rows reports in read how many steps it filled,
      // and only those are converted below.
      rows.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(nodes));
      ok = reader.read_rows(first, count, rows.data(), &read);
      end = reader.end();
    }
    // The failure is copied while the reader still exists, for raising once the lock is back.
    if (!ok) failure = reader.failure();
  }
  if (!ok) raise_failure(failure, path);

  // Rows are step-major: with read 3 and nodes 40, n is 120 and row s*40 + k is node k of step s.
  const std::size_t n = static_cast<std::size_t>(read) * static_cast<std::size_t>(nodes);
  std::vector<double> fields[6];
  for (auto& f : fields) f.resize(n);
  std::vector<std::int16_t> flags(n);
  std::vector<std::int64_t> minutes(static_cast<std::size_t>(read));
  for (std::size_t i = 0; i < n; ++i) {
    const NodeRow& r = rows[i];
    fields[0][i] = r.grtemp;
    fields[1][i] = r.water;
    fields[2][i] = r.ice;
    fields[3][i] = r.water_ice;
    fields[4][i] = r.vapour;
    fields[5][i] = r.depth;
    // Through unsigned char, so a flag byte above 127 gives 128 to 255 rather than a negative
    // value.
    flags[i] = static_cast<unsigned char>(r.ft_flag);
  }
  for (long long s = 0; s < read; ++s) {
    // A step's time comes from its first node's row, at index s*nodes.
    const NodeRow& r = rows[static_cast<std::size_t>(s) * static_cast<std::size_t>(nodes)];
    minutes[static_cast<std::size_t>(s)] =
        depthseries::minutes_since_year_start(1970, r.year, r.day_of_year, r.hour, r.minute);
  }
  // Every field array, and ft_flag, has this same (steps, nodes) shape.
  std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(read), nodes};
  py::dict d;
  const char* names[6] = {"temperature", "water", "ice", "water_ice", "vapour", "depth"};
  for (int k = 0; k < 6; ++k) d[names[k]] = to_array(std::move(fields[k]), shape);
  d["ft_flag"] = to_array(std::move(flags), shape);
  d["minutes"] = to_array(std::move(minutes), {static_cast<py::ssize_t>(read)});
  d["end"] = end_name(end);
  return d;
}

}  // namespace

PYBIND11_MODULE(_depthseries, m) {
  m.doc() = "Profile files read by the program's own reader.";
  py::object value_error = py::reinterpret_borrow<py::object>(PyExc_ValueError);
  py::dict namespace_;
  namespace_["__module__"] = "depthseries";
  namespace_["__doc__"] =
      "A profile that cannot be read: message is the program's line, with file, line, "
      "condition and status.";
  // Calls type(name, bases, namespace) to make a ValueError subclass; it is stored before being
  // exposed so raise_failure can construct it.
  profile_error() = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
      "ProfileError", py::make_tuple(value_error), namespace_);
  m.attr("ProfileError") = profile_error();
  m.def("open_profile", &open_profile, py::arg("path"),
        "The header and the index of steps of a profile file, as a dict.");
  m.def("read_steps", &read_steps, py::arg("path"), py::arg("first"), py::arg("count"),
        "Steps first .. first+count-1 of every node, as (steps, nodes) arrays.");
}

#include "app/series_files.h"

#include <cstring>

#include "profile/series_writer.h"
#include "recordio/channel/channel.h"

namespace depthseries {

// A refused open or write is a failing statement of the record layer: it
// ends the run there, as the dialogue specifies.
OutputProblem SeriesFiles::open() {
  for (int k = 0; k < count_; ++k) {
    const SeriesFile& f = files_[k];
    if (f.unit == 0 || f.name == nullptr) continue;
    open_channel(f.unit, f.name, std::strlen(f.name), "unknown", OpenUse::kOutput);
    // Records in large writes, written out at every end of the run.
    gather_records(f.unit);
  }
  return {};
}

OutputProblem SeriesFiles::begin(const ProfileHeader& header) {
  records_.assign(static_cast<std::size_t>(count_), SeriesRecord{});
  for (int k = 0; k < count_; ++k)
    if (files_[k].unit != 0) write_series_header(files_[k].unit, header.freq_id);
  return {};
}

OutputProblem SeriesFiles::step(const Step& step) {
  for (int k = 0; k < count_; ++k)
    if (step.found[k] && files_[k].unit != 0)
      write_series_record(files_[k].unit, &records_[static_cast<std::size_t>(k)], step.samples[k]);
  return {};
}

// The files it connected are complete: closed here, so that they are out
// before the outputs after it end.
OutputProblem SeriesFiles::end() {
  for (int k = 0; k < count_; ++k)
    if (files_[k].unit != 0 && files_[k].name != nullptr) close_channel(files_[k].unit);
  return {};
}

}  // namespace depthseries

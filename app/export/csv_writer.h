// The long-form CSV file of a scripted run: a header line, then one record
// per depth and bracketed time step, LF line ends.
#pragma once

#include <cstddef>

#include "app/output/output_file.h"
#include "profile/profile_types.h"

namespace depthseries {

// The header line, without its LF.
constexpr const char kCsvHeader[] =
    "time,depth_m,uscs,temperature_K,water,ice,water_ice,vapour,ft_flag";

// Writes into an output file its owner has opened and finishes.
class CsvWriter {
 public:
  explicit CsvWriter(OutputFile* file) : file_(*file) {}
  [[nodiscard]] OutputProblem write_header();
  [[nodiscard]] OutputProblem write_sample(const DepthSample& s);
  // A record made elsewhere (another CSV layout on the same file), with its LF.
  [[nodiscard]] OutputProblem write_record(const char* text, std::size_t n) {
    return file_.write(text, n);
  }

 private:
  OutputFile& file_;
};

}  // namespace depthseries

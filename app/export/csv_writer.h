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

class CsvWriter {
 public:
  // path nullptr: standard output. Otherwise the file is written under a
  // temporary name and put in place at close.
  [[nodiscard]] OutputProblem open(const char* path, int unit);
  [[nodiscard]] OutputProblem write_header();
  [[nodiscard]] OutputProblem write_sample(const DepthSample& s);
  // A record made elsewhere (another CSV layout on the same file), with its LF.
  [[nodiscard]] OutputProblem write_record(const char* text, std::size_t n) {
    return file_.write(text, n);
  }
  // Writes what is buffered, closes and puts the file in place.
  [[nodiscard]] OutputProblem close() { return file_.commit(); }

 private:
  OutputFile file_;
};

}  // namespace depthseries

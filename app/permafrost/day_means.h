// Daily means of a series of values over the steps of each calendar day,
// kept for the year whose seasons are still open and the year after it:
// what the onset dates, the zero curtain and the freeze-back read.
#pragma once

#include <cstdint>
#include <vector>

#include "profile/year_span.h"

namespace depthseries {

struct DayDate {
  std::int32_t year, day_of_year;
};

struct DayMean {
  std::int64_t day;  // days since 1970-01-01: consecutive days differ by 1
  DayDate date;
  double mean;       // of the first value
  int frozen_nodes;  // the leading values whose mean is at or below 0 °C
};

struct DayMeans {
  int width;
  std::vector<DayMean> days;  // closed days, oldest first
  bool open;
  DayMean current;
  std::vector<double> sum;
  std::vector<std::int64_t> count;
};

void day_means_begin(DayMeans* d, int width);
// A step's values; a step of a later day closes the open one first.
void day_means_add(DayMeans* d, const StepStamp& at, const double* values);
void day_means_close(DayMeans* d);
// Drops the days of the years before `year`.
void day_means_drop_before(DayMeans* d, std::int32_t year);

}  // namespace depthseries

// The long-form CSV file of a scripted run: a header line, then one record
// per depth and bracketed time step, LF line ends.
#pragma once

#include <cstddef>

#include "profile/profile_types.h"

namespace depthseries {

// The header line, without its LF.
constexpr const char kCsvHeader[] =
    "time,depth_m,uscs,temperature_K,water,ice,water_ice,vapour,ft_flag";

// path nullptr: standard output. Otherwise the file is written under a
// temporary name and renamed at csv_close. Refusals end the run.
void csv_open(const char* path, int unit);
void csv_write_header();
void csv_write_sample(const DepthSample& s);
// A record made elsewhere (another CSV layout on the same file), with its LF.
void csv_write_record(const char* text, std::size_t n);
// Writes what is buffered, closes and puts the file in place.
void csv_close();

}  // namespace depthseries

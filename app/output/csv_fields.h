// Field texts shared by every CSV file the program writes: ISO 8601 times
// (from the calendar below), and reals as the shortest decimal that reads
// back as the same double.
#pragma once

#include <cstddef>

#include "profile/calendar.h"

namespace depthseries {

// Room for any time text and any real text below, with a final NUL.
constexpr std::size_t kCsvTimeMax = kIsoTimeMax;
constexpr std::size_t kCsvRealMax = 32;

// The shortest decimal that reads back as v ("0.5", "273.15", "1e-05");
// "nan", "inf" and "-inf" for the others. Returns the length.
std::size_t format_shortest_real(char* out, double v);

// A text field of a CSV record: as it is, or in double quotes with each
// quote doubled when it holds a comma, a quote, a CR or an LF. `out` has room
// for 2 * n + 2 characters. Returns the length (no NUL is written).
std::size_t format_csv_text(char* out, const char* text, std::size_t n);

}  // namespace depthseries

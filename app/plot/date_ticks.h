// Ticks of a time axis at calendar boundaries (whole hours, days, months,
// years), so that each label names the instant its tick stands at.
#pragma once

namespace depthseries {

struct DateTick {
  double seconds;  // since 1970-01-01 00:00
  char label[24];
};

constexpr int kDateTicksMax = 12;

// Ticks within [t0, t1], at most kDateTicksMax, with labels as precise as
// their spacing needs ("04-14 06:00", "2008-04-14", "2008-04", "2008").
// `room` is the axis length in label characters: the finest spacing whose
// labels, two characters apart, fit in it is taken, so no two labels touch.
// Returns their count.
int date_ticks(double t0, double t1, double room, DateTick* out);

// The caption of the time axis: "Time", with the years of t0 and t1 when the
// tick labels leave them out ("Time (2008)", "Time (2008-2009)").
void date_caption(double t0, double t1, double room, char* out, int cap);

}  // namespace depthseries

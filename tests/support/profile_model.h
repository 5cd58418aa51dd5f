// A stand-in ground model that writes profile file text: node depths finer
// near the surface (1 cm at the top, widening geometrically down to the bottom
// node); temperatures following a damped daily and yearly wave; water turning
// to ice below freezing; contents in the model's 0.DDDDE+XX form. Shared by the
// file generator and the microbenchmarks, so both see the same field texts.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

constexpr int kModelNodesMax = 999;

struct ProfileModel {
  int nodes;
  double depth[kModelNodesMax];
  int year, day, hour;
  const char* eol;
};

// 0.DDDD form with a four-character exponent part, as the model writes it.
inline void model_exponent_field(double v, char* out) {
  if (v == 0.0) {
    std::memcpy(out, "0.0000E+00", 11);
    return;
  }
  char tmp[32];
  std::snprintf(tmp, sizeof tmp, "%.3e", v);  // d.dddE+xx
  int e = std::atoi(tmp + 6) + 1;
  if (e > 99 || e < -99) e = e > 0 ? 99 : -99;  // the model's values never get there
  int a = e < 0 ? -e : e;
  const char text[] = {'0',
                       '.',
                       tmp[0],
                       tmp[2],
                       tmp[3],
                       tmp[4],
                       'E',
                       e < 0 ? '-' : '+',
                       static_cast<char>('0' + a / 10),
                       static_cast<char>('0' + a % 10),
                       '\0'};
  std::memcpy(out, text, sizeof text);
}

// Depths: a 1 cm step at the top, each step wider than the last by the ratio
// that puts the bottom node at `bottom` (found by bisection). When even equal
// steps reach past it, the steps are equal. nodes: 2 to kModelNodesMax;
// bottom: above 0 and below 99.9995 (the depth column is %6.3f).
inline void model_start(ProfileModel* m, int nodes, double bottom, int start_day, const char* eol) {
  m->nodes = nodes;
  m->year = 2008;
  m->day = start_day;
  m->hour = 0;
  m->eol = eol;
  double ratio = 1.0;
  double first_step = 0.01;
  if (first_step * (nodes - 1) >= bottom) {
    first_step = bottom / (nodes - 1);
  } else {
    double lo = 1.0, hi = 1000.0;
    for (int k = 0; k < 200; ++k) {
      double mid = 0.5 * (lo + hi);
      double reach = first_step * (std::pow(mid, nodes - 1) - 1.0) / (mid - 1.0);
      (reach < bottom ? lo : hi) = mid;
    }
    ratio = lo;
  }
  double step = first_step;
  m->depth[0] = 0.0;
  for (int i = 1; i < nodes; ++i) {
    m->depth[i] = std::round((m->depth[i - 1] + step) * 1000.0) / 1000.0;
    step *= ratio;
  }
}

// The three header lines. Returns the byte count written to out.
inline int model_header(const ProfileModel& m, char* out, std::size_t cap) {
  return std::snprintf(out, cap,
                       " Soil state profile     %4d nodes,freq%10d%s"
                       " Ground model output, hourly time steps%s"
                       " Year  JD   Hr   M  Node USCS  Depth  Grtemp   Water       Ice         W+I"
                       "         Vapor        F/T%s",
                       m.nodes, 1, m.eol, m.eol, m.eol);
}

// The row of node i (0-based) at the current time step, line end included.
inline int model_row(const ProfileModel& m, int i, char* out, std::size_t cap) {
  static const char* const CLASSES[] = {"SM", "SM", "ML", "CL", "CL", "GW"};
  double season = std::sin(2.0 * std::numbers::pi * (m.day - 110) / 365.0);
  double z = m.depth[i];
  double daily =
      6.0 * std::exp(-z / 0.15) * std::sin(2.0 * std::numbers::pi * (m.hour - 9) / 24.0 - z / 0.15);
  double yearly = 12.0 * std::exp(-z / 2.5) * season;
  double temp = 275.0 + yearly + daily;
  double total = 0.18 + 0.25 * (1.0 - std::exp(-z / 1.5));
  double ice = temp < 273.15 ? total * std::fmin(1.0, (273.15 - temp) / 2.0) : 0.0;
  double water = total - ice;
  double vapour = 1.0e-5 * std::exp((temp - 273.15) / 17.0);
  char w[12], ic[12], wi[12], v[12];
  model_exponent_field(water, w);
  model_exponent_field(ice, ic);
  model_exponent_field(water + ice, wi);
  model_exponent_field(vapour, v);
  return std::snprintf(out, cap,
                       " %4d  %3d   %2d   %2d  %3d   %.2s    %6.3f  %7.3f  %s  %s  %s  %s   %c%s",
                       m.year, m.day, m.hour, 0, i + 1, CLASSES[(i * 6) / m.nodes], z, temp, w, ic,
                       wi, v, ice > 0.0 ? (water > 0.0 ? 'P' : 'F') : 'T', m.eol);
}

inline void model_next_hour(ProfileModel* m) {
  if (++m->hour < 24) return;
  m->hour = 0;
  bool leap = (m->year % 4 == 0 && m->year % 100 != 0) || m->year % 400 == 0;
  if (++m->day > (leap ? 366 : 365)) {
    m->day = 1;
    ++m->year;
  }
}

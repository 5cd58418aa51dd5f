// The talik of each calendar year for the pictures, read by the permafrost
// products' own definitions (complete years only, under the permafrost
// table) from the profile's nodes: the section outlines it, the trumpet
// names its years.
#pragma once

#include <cstdint>
#include <vector>

#include "app/permafrost/permafrost_products.h"
#include "profile/profile_types.h"

namespace depthseries {

struct TalikYear {
  std::int32_t year;
  double start_s, end_s;  // 1 January 00:00 of the year and of the next, seconds since 1970
  bool talik;
  double top_m, bottom_m;  // when talik
};

// The products fed every step, its rows caught: the active-layer row gives
// a year's span, the permafrost row (written a year later) its talik.
struct TalikYears final : ProductSink {
  PermafrostProducts products;
  bool begun = false;
  std::vector<TalikYear> years;  // in the profile's order, one a year
  std::vector<double> depth, kelvin;

  void thaw(const ThawRow&) override {}
  void active_layer(const ActiveLayerRow& row) override;
  void yearly(const YearlyRow&) override {}
  void permafrost(const PermafrostRow& row) override;
};

void talik_years_step(TalikYears* t, const ProfileBlock& block, int node_count,
                      const StepStamp& time);
// The end of the profile: the years still open.
void talik_years_finish(TalikYears* t);
// The year's entry when it had a talik, else null.
const TalikYear* talik_in(const TalikYears& t, std::int32_t year);
bool any_talik(const TalikYears& t);

}  // namespace depthseries

#include "profile/series_writer.h"

#include "recordio/output/output.h"

namespace depthseries {

namespace {

constexpr RecordLayout kFreqLayout = make_layout(R"(("freq_id: ", I10))");
constexpr RecordLayout kHeadingsLayout = make_layout(
    R"((" Year   JD   Hr    M  USCS    Depth   Grtemp    Water         Ice       W + I       Vapor     F/T"))");
constexpr RecordLayout kUnitsLayout =
    make_layout(R"(("                                 m      K"))");
constexpr RecordLayout kSampleLayout =
    make_layout("(4(I5), 3X, A2, 1X, 2(F9.3), 4(E12.4), 3X, A1)");

}  // namespace

void write_series_header(int unit, std::int32_t freq_id) {
  OutValue v = out_integer(freq_id);
  write_formatted(unit, kFreqLayout, &v, 1);
  write_formatted(unit, kHeadingsLayout, nullptr, 0);
  write_formatted(unit, kUnitsLayout, nullptr, 0);
}

void write_depth_sample(int unit, const DepthSample& s) {
  const OutValue values[] = {
      out_integer(s.year), out_integer(s.day_of_year), out_integer(s.hour), out_integer(s.minute),
      out_text(s.uscs, 2), out_real(s.depth),          out_real(s.grtemp),  out_real(s.water),
      out_real(s.ice),     out_real(s.water_ice),      out_real(s.vapour),  out_text(&s.ft_flag, 1),
  };
  write_formatted(unit, kSampleLayout, values, 12);
}

}  // namespace depthseries

#include "profile/series_writer.h"

#include <cmath>
#include <cstring>

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/output/output.h"
#include "recordio/output/scaled_digits.h"

namespace depthseries {

namespace {

constexpr RecordLayout kFreqLayout = make_layout(R"(("freq_id: ", I10))");
constexpr RecordLayout kHeadingsLayout = make_layout(
    R"((" Year   JD   Hr    M  USCS    Depth   Grtemp    Water         Ice       W + I       Vapor     F/T"))");
constexpr RecordLayout kUnitsLayout =
    make_layout(R"(("                                 m      K"))");

// The columns (0-based) of the fields of the sample record's layout,
// (4(I5), 3X, A2, 1X, 2(F9.3), 4(E12.4), 3X, A1); the X items leave their
// columns blank, as the walk does on a blank record area.
constexpr int kIntegerWidth = 5;
constexpr int kUscsAt = 23;
constexpr int kDepthAt = 26;
constexpr int kGrtempAt = 35;
constexpr int kFixedWidth = 9, kFixedDigits = 3;
constexpr int kExponentAt = 44;
constexpr int kExponentWidth = 12, kExponentDigits = 4;
constexpr int kFlagAt = 95;
static_assert(kExponentAt + 4 * kExponentWidth + 3 == kFlagAt &&
              kFlagAt + 1 == static_cast<int>(kSeriesRecordColumns));

void prepare(SeriesRecord* r, double depth) {
  std::memset(r->text, ' ', kSeriesRecordColumns);
  r->text[kSeriesRecordColumns] = '\r';
  r->text[kSeriesRecordColumns + 1] = '\n';
  edit_fixed(depth, kFixedWidth, kFixedDigits, r->text + kDepthAt);
  r->depth = depth;
  r->prepared = true;
  r->shown_valid = false;
}

// I5 of a value of 0 to 99999, as every date and time field of a profile
// holds: its digits right-aligned after blanks, which is what edit_integer
// writes for it. Any other value (a sign, asterisks) goes to edit_integer.
void edit_i5(std::int32_t v, char* out) {
  if (v < 0 || v > 99999) {
    edit_integer(v, kIntegerWidth, out);
    return;
  }
  // Blanks first, in two stores (a loop that fills the rest is made a call
  // to memset), then the digits from the right over them.
  std::memcpy(out, "     ", kIntegerWidth);
  auto u = static_cast<std::uint32_t>(v);
  char* t = out + kIntegerWidth;
  do {
    *--t = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
}

// E12.4 of a value whose four digits scaled_significand gives (the
// arithmetic edit_exponent uses first, with the same rounding) and whose
// exponent has two digits: edit_exponent then writes, in twelve columns,
// one or two blanks, the sign of a negative value, "0.", the digits, "E",
// the exponent's sign and two digits, as here; zero, of either sign, is
// written without a sign, with four zero digits and the exponent 0. The
// special values, three-digit exponents and anything the arithmetic does
// not fit go to edit_exponent itself.
void edit_e12_4(double v, char* out) {
  static_assert(kExponentWidth == 12 && kExponentDigits == 4);
  if (v == 0) {
    std::memcpy(out, "  0.0000E+00", kExponentWidth);
    return;
  }
  std::uint64_t digits = 0;
  int exponent = 0;
  if (!std::isfinite(v) || !detail::scaled_significand(v, 4, &digits, &exponent) ||
      digits >= 10000 || exponent < -99 || exponent > 99) {
    edit_exponent(v, kExponentWidth, kExponentDigits, out);
    return;
  }
  auto d = static_cast<unsigned>(digits);
  unsigned mag = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  out[0] = ' ';
  out[1] = v < 0 ? '-' : ' ';
  out[2] = '0';
  out[3] = '.';
  out[7] = static_cast<char>('0' + d % 10);
  d /= 10;
  out[6] = static_cast<char>('0' + d % 10);
  d /= 10;
  out[5] = static_cast<char>('0' + d % 10);
  out[4] = static_cast<char>('0' + d / 10);
  out[8] = 'E';
  out[9] = exponent < 0 ? '-' : '+';
  out[10] = static_cast<char>('0' + mag / 10);
  out[11] = static_cast<char>('0' + mag % 10);
}

// F9.3 of a finite value that scaled_integer rounds to thousandths (the
// arithmetic edit_fixed uses first, with the same rounding) and that fits:
// edit_fixed then writes, right-aligned in nine columns after blanks, a
// minus sign unless the value rounds to zero, the integer digits or a 0,
// the point and three digits, as here. Anything else goes to edit_fixed.
void edit_f9_3(double v, char* out) {
  static_assert(kFixedWidth == 9 && kFixedDigits == 3);
  std::uint64_t r = 0;
  if (!std::isfinite(v) || !detail::scaled_integer(v, kFixedDigits, &r)) {
    edit_fixed(v, kFixedWidth, kFixedDigits, out);
    return;
  }
  bool negative = std::signbit(v) && r != 0;
  // At most five characters before the point, the sign among them.
  if (r >= (negative ? 10'000'000u : 100'000'000u)) {
    edit_fixed(v, kFixedWidth, kFixedDigits, out);
    return;
  }
  std::memcpy(out, "         ", kFixedWidth);
  char* t = out + kFixedWidth;
  for (int k = 0; k < kFixedDigits; ++k) {
    *--t = static_cast<char>('0' + r % 10);
    r /= 10;
  }
  *--t = '.';
  do {
    *--t = static_cast<char>('0' + r % 10);
    r /= 10;
  } while (r != 0);
  if (negative) *--t = '-';
}

// The record's fields are edited by the same editors the walk calls, with
// the same widths (edit_i5, edit_f9_3 and edit_e12_4 write what those give
// for the values they take and hand them every other), so the bytes are the
// walk's: the walk adds only the placement, which the columns above fix.
// The editors write every column of their field, and what they write
// depends on the value's bits alone, so a field whose value is the one the
// text shows already keeps its columns.
template <typename T>
bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void edit_sample(SeriesRecord* r, const DepthSample& s) {
  char* t = r->text;
  const DepthSample& was = r->shown;
  const bool all = !r->shown_valid;
  if (all || s.year != was.year) edit_i5(s.year, t);
  if (all || s.day_of_year != was.day_of_year) edit_i5(s.day_of_year, t + 5);
  if (all || s.hour != was.hour) edit_i5(s.hour, t + 10);
  if (all || s.minute != was.minute) edit_i5(s.minute, t + 15);
  t[kUscsAt] = s.uscs[0];
  t[kUscsAt + 1] = s.uscs[1];
  if (all || !same_bits(s.grtemp, was.grtemp)) edit_f9_3(s.grtemp, t + kGrtempAt);
  const double reals[] = {s.water, s.ice, s.water_ice, s.vapour};
  const double shown[] = {was.water, was.ice, was.water_ice, was.vapour};
  for (int i = 0; i < 4; ++i)
    if (all || !same_bits(reals[i], shown[i]))
      edit_e12_4(reals[i], t + kExponentAt + i * kExponentWidth);
  t[kFlagAt] = s.ft_flag;
  r->shown = s;
  r->shown_valid = true;
}

}  // namespace

void write_series_header(int unit, std::int32_t freq_id) {
  OutValue v = out_integer(freq_id);
  write_formatted(unit, kFreqLayout, &v, 1);
  write_formatted(unit, kHeadingsLayout, nullptr, 0);
  write_formatted(unit, kUnitsLayout, nullptr, 0);
}

void write_series_record(int unit, SeriesRecord* r, const DepthSample& s) {
  // The depth is compared by its bits: -0.0 and 0.0 are edited alike, and a
  // NaN target, never bracketed, never comes here.
  if (!r->prepared || !same_bits(r->depth, s.depth)) prepare(r, s.depth);
  edit_sample(r, s);
  Channel* ch = begin_statement_at(unit, &r->channel_slot);
  // Refused before a single byte is written, as write_formatted refuses.
  if (channel_read_only(ch)) fail_statement(ch, kCondWriteReadonly);
  if (int c = write_whole_record(ch, r->text, sizeof r->text)) fail_statement(ch, c);
  end_statement(ch);
}

}  // namespace depthseries

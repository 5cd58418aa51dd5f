// Integer fields (Iw) of any bytes and any width, directly and by a layout
// read from an internal record (with a skip before the field), checked
// against the field rules written out plainly here. Text fields (Aw, A) of
// the same bytes ride along.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "recordio/common/conditions.h"
#include "recordio/input/input.h"

using namespace depthseries;

namespace {

// The rules: the w columns of the field (blanks past the text), cut at a
// comma; leading blanks; one sign; then digits and blanks only; 32-bit range.
int reference(const char* t, std::size_t n, int w, std::int64_t* out) {
  std::vector<char> field(static_cast<std::size_t>(w), ' ');
  for (int k = 0; k < w && static_cast<std::size_t>(k) < n; ++k) field[k] = t[k];
  std::size_t end = 0;
  while (end < field.size() && field[end] != ',') ++end;
  std::size_t i = 0;
  while (i < end && field[i] == ' ') ++i;
  int sign = 1;
  if (i < end && (field[i] == '+' || field[i] == '-')) sign = field[i++] == '-' ? -1 : 1;
  std::int64_t v = 0;
  for (; i < end; ++i) {
    char c = field[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return kCondInputConversion;
    if (v < (std::int64_t{1} << 40)) v = v * 10 + (c - '0');
  }
  v *= sign;
  if (v < INT32_MIN || v > INT32_MAX) return kCondInputConversion;
  *out = v;
  return kCondOk;
}

RecordLayout one_item(EditItem item, int skip) {
  RecordLayout L{};
  L.notation = "";
  L.count = 0;
  if (skip > 0)
    L.items[L.count++] = EditItem{EditKind::kSkip, 0, 0, static_cast<std::int16_t>(skip), 0, 0};
  L.items[L.count++] = item;
  L.has_data_item = true;
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Width 1 to 64 (wider than any 32-bit value with blanks); a skip of 0 to 3.
  int w = 1 + (data[0] & 63);
  int skip = data[0] >> 6;
  int var = 1 + data[1] % 130;  // a text variable's length
  std::vector<char> text(data + 2, data + size);
  std::size_t n = text.size();
  // Callers always hand a buffer, also for an empty record.
  const char* t = n > 0 ? text.data() : "";

  std::int64_t expected = 0;
  int want = reference(t, n, w, &expected);
  std::int32_t got = -7;
  int status = convert_integer_field(t, n, w, &got);
  FUZZ_CHECK(status == want, "I%d status %d, expected %d", w, status, want);
  if (want == kCondOk)
    FUZZ_CHECK(got == expected, "I%d gave %d, expected %lld", w, got, (long long)expected);
  if (want != kCondOk) FUZZ_CHECK(got == -7, "a failed field changed its variable");

  // The same through the layout road, with the field after `skip` columns.
  std::size_t from = static_cast<std::size_t>(skip) < n ? static_cast<std::size_t>(skip) : n;
  std::int64_t shifted = 0;
  if (reference(t + from, n - from, w, &shifted) == kCondOk) {
    RecordLayout L =
        one_item(EditItem{EditKind::kInteger, static_cast<std::int16_t>(w), 0, 0, 0, 0}, skip);
    std::int32_t v = -7;
    read_with_layout_internal(t, n, L, in_integer(&v));
    FUZZ_CHECK(v == shifted, "(%dX,I%d) gave %d, expected %lld", skip, w, v, (long long)shifted);
  }

  // Text fields never fail. (A) into a variable of `var` characters takes
  // them from the record, blanks past its end; (Aw) with w == var the same.
  std::vector<char> want_text(static_cast<std::size_t>(var), ' ');
  for (int k = 0; k < var && from + static_cast<std::size_t>(k) < n; ++k)
    want_text[k] = t[from + k];
  for (int width : {0, var, w}) {
    std::vector<char> got_text(static_cast<std::size_t>(var), '#');
    EditItem item =
        width == 0 ? EditItem{EditKind::kText, 0, 0, 0, 0, 0}
                   : EditItem{EditKind::kTextWidth, static_cast<std::int16_t>(width), 0, 0, 0, 0};
    read_with_layout_internal(t, n, one_item(item, skip), in_text(got_text.data(), var));
    if (width == 0 || width == var) {
      FUZZ_CHECK(got_text == want_text, "(%dX,A%d) into %d characters", skip, width, var);
    }
  }
  return 0;
}

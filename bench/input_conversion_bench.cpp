// Speed of the column conversions of a profile row: the six free-form real
// columns and the five integer columns, over ten million generated rows'
// worth of field texts, against the C library's conversion as a yardstick.
//
// Usage: input_conversion_bench [rows]   (default 2000000)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "recordio/free_form.h"
#include "recordio/input.h"

namespace {

// Field texts laid out as in a row: widths 6, 7 and 10.
struct Field {
  char text[16];
  int length;
};

std::vector<Field> make_fields(long rows) {
  std::mt19937_64 rng(1);
  std::vector<Field> fields;
  fields.reserve(static_cast<std::size_t>(rows) * 6);
  for (long r = 0; r < rows; ++r) {
    Field f{};
    std::snprintf(f.text, sizeof f.text, "%6.2f", static_cast<double>(rng() % 2000) / 100.0);
    f.length = 6;
    fields.push_back(f);
    std::snprintf(f.text, sizeof f.text, "%7.3f", 250.0 + static_cast<double>(rng() % 50000) / 1000.0);
    f.length = 7;
    fields.push_back(f);
    for (int k = 0; k < 4; ++k) {
      std::snprintf(f.text, sizeof f.text, "%10.4E", static_cast<double>(rng() % 10000) / 10000.0);
      f.length = 10;
      fields.push_back(f);
    }
  }
  return fields;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  long rows = argc > 1 ? std::atol(argv[1]) : 2000000;
  std::vector<Field> fields = make_fields(rows);
  const double n = static_cast<double>(fields.size());

  double sum = 0;
  auto t = std::chrono::steady_clock::now();
  for (const Field& f : fields) {
    double v = 0;
    if (convert_free_form(f.text, static_cast<std::size_t>(f.length), &v) != 0) return 1;
    sum += v;
  }
  double quick = seconds_since(t);

  double sum_full = 0;
  t = std::chrono::steady_clock::now();
  for (const Field& f : fields) {
    double v = 0;
    if (convert_free_form_full(f.text, static_cast<std::size_t>(f.length), &v) != 0) return 1;
    sum_full += v;
  }
  double full = seconds_since(t);

  double sum_c = 0;
  t = std::chrono::steady_clock::now();
  for (const Field& f : fields) sum_c += std::strtod(f.text, nullptr);
  double c_library = seconds_since(t);

  static const char* const INTEGERS[] = {"1998", "365", "23", "45", "123", "  12", " 7"};
  std::int64_t isum = 0;
  t = std::chrono::steady_clock::now();
  for (long r = 0; r < rows * 5; ++r) {
    const char* s = INTEGERS[r % 7];
    std::int32_t v;
    if (convert_integer_field(s, std::strlen(s), 4, &v) != 0) return 1;
    isum += v;
  }
  double integers = seconds_since(t);

  std::printf("free-form reals: %.1f ns/field (grammar only %.1f, strtod %.1f)\n",
              quick / n * 1e9, full / n * 1e9, c_library / n * 1e9);
  std::printf("integer fields:  %.1f ns/field\n", integers / (static_cast<double>(rows) * 5) * 1e9);
  std::printf("checksums %.6g %.6g %.6g %lld\n", sum, sum_full, sum_c,
              static_cast<long long>(isum));
  return sum == sum_full ? 0 : 1;
}

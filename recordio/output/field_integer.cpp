// Integer fields (Iw): the value right-aligned, asterisks when it does not fit.
#include <cstdint>
#include <cstring>

#include "recordio/output/output.h"

namespace depthseries {

int edit_integer(std::int32_t value, int w, char* out) {
  // The magnitude as unsigned, so that the most negative value has its own.
  std::uint32_t mag =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char digits[12];
  int n = 0;
  do {
    digits[sizeof digits - 1 - n] = static_cast<char>('0' + mag % 10);
    mag /= 10;
    ++n;
  } while (mag != 0);
  int len = n + (value < 0 ? 1 : 0);
  if (len > w) {
    std::memset(out, '*', static_cast<std::size_t>(w));
    return w;
  }
  std::memset(out, ' ', static_cast<std::size_t>(w - len));
  if (value < 0) out[w - len] = '-';
  std::memcpy(out + w - n, digits + sizeof digits - n, static_cast<std::size_t>(n));
  return w;
}

}  // namespace depthseries

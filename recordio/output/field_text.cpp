// Text fields (Aw and A): blanks before a short value, a long one cut to w.
#include <cstring>

#include "recordio/output/output.h"

namespace depthseries {

int edit_text(const char* value, int length, int w, char* out) {
  if (w >= length) {
    std::memset(out, ' ', static_cast<std::size_t>(w - length));
    std::memcpy(out + (w - length), value, static_cast<std::size_t>(length));
  } else {
    std::memcpy(out, value, static_cast<std::size_t>(w));
  }
  return w;
}

}  // namespace depthseries

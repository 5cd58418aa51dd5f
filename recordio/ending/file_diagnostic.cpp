/*
 * Builds the one-line refusal to open a file and turns raw bytes into printable text. The line
 * joins the name, the catalogue text before its unit insert, the system's reason and a hint from
 * the platform's view of the path.
 */
#include "recordio/ending/file_diagnostic.h"

#include <cstdio>
#include <cstring>

#include "recordio/common/conditions.h"
#include "recordio/common/messages.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

bool separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// The hint for a name that cannot be opened, where one is known: a folder
// given for a file, or a file in a folder that is not there.
void hint_for(const char* name, int number, char* hint, std::size_t cap) {
  // Empty unless a hint applies; the folder test holds for any condition number.
  hint[0] = '\0';
  if (platform_path_kind(name) == PathKind::kFolder) {
    std::snprintf(hint, cap, "; is a folder: give a file name");
    return;
  }
  if (number != kCondFileNotFound) return;
  // last ends just past the final separator, e.g. "data/run/a.txt" gives 9 and the folder
  // "data/run"; a value of 1 or less means no folder part or a root path.
  std::size_t last = std::strlen(name);
  while (last > 0 && !separator(name[last - 1])) --last;
  if (last <= 1) return;  // in the current folder or the root
  char folder[600];
  std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(last - 1), name);
  if (platform_path_kind(folder) != PathKind::kFolder)
    std::snprintf(hint, cap, "; the folder %s does not exist", folder);
}

}  // namespace

std::size_t file_diagnostic_text(char* out, std::size_t cap, int number, const char* name,
                                 int system_error) {
  // The catalogue's text without its unit and file inserts.
  const char* text = message_text(number);
  if (text == nullptr) text = "cannot open";
  const char* cut = std::strstr(text, ", unit");
  // what keeps only the part before ", unit", dropping the unit and file inserts.
  int what = cut != nullptr ? static_cast<int>(cut - text) : static_cast<int>(std::strlen(text));
  char reason[520] = "";
  if (system_error != 0) {
    char system[512];
    platform_error_text(system_error, system, sizeof system);
    std::snprintf(reason, sizeof reason, " (%s)", system);
  }
  char hint[700];
  hint_for(name, number, hint, sizeof hint);
  int n = std::snprintf(out, cap, "%s: %.*s%s%s", name, what, text, reason, hint);
  if (n < 0) return 0;
  // snprintf reports the length it wanted; a cut line returns the cap - 1 bytes actually stored.
  return static_cast<std::size_t>(n) < cap ? static_cast<std::size_t>(n) : cap - 1;
}

std::size_t escape_for_terminal(char* out, std::size_t cap, const char* bytes, std::size_t n) {
  if (cap == 0) return 0;
  static const char kHex[] = "0123456789ABCDEF";
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    char piece[4];
    std::size_t len = 0;
    if (c == '\\') {
      piece[len++] = '\\';
      piece[len++] = '\\';
    } else if (c < 0x20 || c > 0x7E) {
      piece[len++] = '\\';
      piece[len++] = 'x';
      piece[len++] = kHex[c >> 4];
      piece[len++] = kHex[c & 15];
    } else {
      piece[len++] = static_cast<char>(c);
    }
    // Stops at the first piece that would not leave room for the NUL, so an escape is never split.
    if (k + len >= cap) break;
    std::memcpy(out + k, piece, len);
    k += len;
  }
  out[k] = '\0';
  return k;
}

}  // namespace depthseries

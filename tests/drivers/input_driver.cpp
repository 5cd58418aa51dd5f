// Reads from console input (and unit 5) as the tests ask, one read per
// letter of argv[1], and reports each result on standard output at once:
//   r  free-form double from console input   -> "r <%.17g>"
//   a  (A) into a text of 120 from console    -> "a [<text>]"
//   c  (A) into a text of 1 from console      -> "c [<text>]"
//   i  (I4) from console                      -> "i <value>"
//   R  free-form double from unit 5           -> "R <%.17g>"
//   A  (A) into 101 from unit 5, captured     -> "A <status> [<text>]"
// argv[2], when given, is connected to unit 5 first (status "old").
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/common/layout.h"
#include "recordio/input/input.h"

using namespace depthseries;

namespace {

constexpr RecordLayout TEXT = make_layout("(A)");
constexpr RecordLayout I4 = make_layout("(I4)");

void say(const std::string& line) {
  std::string s = line + "\n";
  if (write(1, s.data(), s.size()) < 0) _exit(99);
}

std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (argc > 2) open_channel(5, argv[2], std::strlen(argv[2]), "old");
  double real = 99.0;
  for (const char* op = argv[1]; *op; ++op) {
    switch (*op) {
      case 'r':
        read_free_form(kUnitConsoleInput, &real);
        say("r " + number(real));
        break;
      case 'R':
        read_free_form(5, &real);
        say("R " + number(real));
        break;
      case 'a': {
        char text[120];
        std::memset(text, '#', sizeof text);
        read_with_layout(kUnitConsoleInput, TEXT, in_text(text, 120), false);
        say("a [" + std::string(text, 120) + "]");
        break;
      }
      case 'c': {
        char text[1] = {'#'};
        read_with_layout(kUnitConsoleInput, TEXT, in_text(text, 1), false);
        say("c [" + std::string(text, 1) + "]");
        break;
      }
      case 'i': {
        std::int32_t v = -99;
        read_with_layout(kUnitConsoleInput, I4, in_integer(&v), false);
        say("i " + std::to_string(v));
        break;
      }
      case 'A': {
        // Kept from read to read: a read at end of file must leave it alone.
        static char line[101];
        static bool filled = false;
        if (!filled) {
          std::memset(line, '#', sizeof line);
          filled = true;
        }
        int status = read_with_layout(5, TEXT, in_text(line, 101), true);
        say("A " + std::to_string(status) + " [" + std::string(line, 101) + "]");
        break;
      }
      default:
        return 2;
    }
  }
  return 0;
}

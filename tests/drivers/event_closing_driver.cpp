// Runs channel statements given as arguments, with statements that hold their
// channel for a while, so that tests can send a console event while a
// statement on a file is under way:
//   start                 start_run (event thread, floating point)
//   open:U:STATUS:NAME    open_channel(U, NAME, STATUS)
//   write:U:TEXT          a WRITE of one record
//   slowwrite:U:MS:TEXT   starts a statement on U, prints M:held, waits MS
//                         milliseconds, then writes TEXT as one record and
//                         ends the statement
//   slowfail:U:MS         the same, but ends the statement with condition 61
//   hold:U                starts a statement on U, prints M:held, never ends
//   read:-4               prints M:reading, then a READ from console input
// Reports go straight to standard output.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"

using namespace depthseries;

namespace {

void report(const std::string& line) {
  std::string text = line + "\n";
  if (write(1, text.data(), text.size()) < 0) std::abort();
}

// Splits "a:b:c" into at most `parts` fields; the last one takes the rest.
int split(const std::string& arg, std::string* out, int parts) {
  int n = 0;
  std::size_t from = 0;
  while (n < parts - 1) {
    std::size_t colon = arg.find(':', from);
    if (colon == std::string::npos) break;
    out[n++] = arg.substr(from, colon - from);
    from = colon + 1;
  }
  out[n++] = arg.substr(from);
  return n;
}

void put_record(Channel* ch, const std::string& text) {
  int c = record_put(ch, 1, text.data(), text.size());
  if (c == 0) c = write_record(ch);
  if (c != 0) fail_statement(ch, c);
}

Channel* begin_held(int unit) {
  Channel* ch = begin_statement(unit);
  report("M:held");
  return ch;
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string f[4];
    int n = split(argv[i], f, 4);
    const std::string& op = f[0];
    if (op == "start") {
      start_run();
    } else if (op == "open" && n == 4) {
      open_channel(std::atoi(f[1].c_str()), f[3].data(), f[3].size(), f[2].c_str());
    } else if (op == "write" && n >= 3) {
      split(argv[i], f, 3);
      Channel* ch = begin_statement(std::atoi(f[1].c_str()));
      put_record(ch, f[2]);
      end_statement(ch);
    } else if (op == "slowwrite" && n == 4) {
      Channel* ch = begin_held(std::atoi(f[1].c_str()));
      pause_ms(std::atoi(f[2].c_str()));
      put_record(ch, f[3]);
      end_statement(ch);
    } else if (op == "slowfail" && n >= 3) {
      Channel* ch = begin_held(std::atoi(f[1].c_str()));
      pause_ms(std::atoi(f[2].c_str()));
      fail_statement(ch, kCondTypeMismatch);
    } else if (op == "hold" && n == 2) {
      begin_held(std::atoi(f[1].c_str()));
      for (;;) pause_ms(1000);
    } else if (op == "read" && n == 2) {
      report("M:reading");
      Channel* ch = begin_statement(std::atoi(f[1].c_str()));
      const char* text = nullptr;
      std::size_t length = 0;
      if (read_record(ch, &text, &length) != 0) fail_statement(ch, kCondEndOfFile);
      end_statement(ch);
    } else {
      report("bad argument: " + std::string(argv[i]));
      return 2;
    }
  }
  stop_run();
}

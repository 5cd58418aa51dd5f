// Runs channel statements given as arguments, one per argument, so that tests
// can exercise channels with real redirected streams, pipes and files:
//   start                 start_run (event thread, floating point)
//   open:U:STATUS:NAME    open_channel(U, NAME, STATUS)
//   read:U                a READ that ends the run on failure; prints R:<text>
//   readc:U               a READ capturing its status; prints R:<text> or S:<n>
//   write:U:TEXT          a WRITE of one record
//   writeh:U:TEXT         the same, the record held open (no line end)
//   rewind:U   close:U    rewind_channel, close_channel
//   hold:U                starts a statement on U and never ends it
//   closeall              close_all_channels; prints C:1 or C:0
//   mark:TEXT             prints M:TEXT
//   severe:N              raise_severe(N, 7, "some name", 0)
//   stop                  stop_run
// Reports go straight to standard output, one line each, bytes outside
// printable ASCII as \xHH.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"

using namespace depthseries;

namespace {

void report(const std::string& line) {
  std::string text = line + "\n";
  if (write(1, text.data(), text.size()) < 0) std::abort();
}

std::string escaped(const char* p, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      s += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    }
  }
  return s;
}

void do_read(int unit, bool capture) {
  Channel* ch = begin_statement(unit);
  const char* text = nullptr;
  std::size_t length = 0;
  int status = read_record(ch, &text, &length);
  if (status == kStatusOk) {
    report("R:" + escaped(text, length));
  } else if (capture) {
    report("S:" + std::to_string(status));
  } else {
    fail_statement(ch, status == kStatusEof ? kCondEndOfFile : status);
  }
  end_statement(ch);
}

void do_write(int unit, const std::string& text, bool hold) {
  Channel* ch = begin_statement(unit);
  if (channel_read_only(ch)) fail_statement(ch, kCondWriteReadonly);
  int c = record_put(ch, 1, text.data(), text.size());
  if (hold) hold_line_end(ch);
  if (c == 0) c = write_record(ch);
  if (c != 0) fail_statement(ch, c);
  end_statement(ch);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::size_t colon = arg.find(':');
    std::string op = arg.substr(0, colon);
    std::string rest = colon == std::string::npos ? "" : arg.substr(colon + 1);
    std::size_t second = rest.find(':');
    int unit = std::atoi(rest.substr(0, second).c_str());
    std::string tail = second == std::string::npos ? "" : rest.substr(second + 1);
    if (op == "start") {
      start_run();
    } else if (op == "open") {
      std::size_t third = tail.find(':');
      std::string status = tail.substr(0, third);
      std::string name = third == std::string::npos ? "" : tail.substr(third + 1);
      open_channel(unit, name.data(), name.size(), status.c_str());
    } else if (op == "read" || op == "readc") {
      do_read(unit, op == "readc");
    } else if (op == "write" || op == "writeh") {
      do_write(unit, tail, op == "writeh");
    } else if (op == "rewind") {
      rewind_channel(unit);
    } else if (op == "close") {
      close_channel(unit);
    } else if (op == "hold") {
      begin_statement(unit);
    } else if (op == "closeall") {
      report(close_all_channels() ? "C:1" : "C:0");
    } else if (op == "mark") {
      report("M:" + rest);
    } else if (op == "severe") {
      raise_severe(unit, 7, "some name", 0);
    } else if (op == "stop") {
      stop_run();
    } else {
      report("bad op " + arg);
      return 99;
    }
  }
  return 0;
}

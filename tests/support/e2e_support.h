// Shared pieces of the end-to-end tests: how to start the program, and how to
// lay out profile files and the depth series file's fixed lines.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

// The program under test: DEPTHSERIES_COMMAND (for example "wine /x/depthseries.exe")
// when set, else the program built with the tests.
inline std::vector<std::string> program_argv(const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv;
  const char* cmd = std::getenv("DEPTHSERIES_COMMAND");
  if (cmd && *cmd) {
    std::istringstream words(cmd);
    std::string w;
    while (words >> w) argv.push_back(w);
  } else {
    argv.push_back(DEPTHSERIES_PATH);
  }
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// A shell line run in dir, with $D the program.
inline ChildResult shell_line(const std::string& dir, const std::string& line, int timeout = 60) {
  ChildOptions o;
  o.cwd = dir;
  o.timeout_seconds = timeout;
  o.env = {"D=" + program_argv()[0]};
  return run_child({"/bin/bash", "-c", line}, StdinSource::bytes(""), o);
}

// The names in a folder, "." and ".." left out, sorted.
inline std::vector<std::string> folder_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Lines first..last of text (1-based, inclusive), each with its line end.
inline std::string text_lines(const std::string& text, int first, int last) {
  std::size_t from = 0;
  for (int k = 1; k < first; ++k) from = text.find('\n', from) + 1;
  std::size_t to = from;
  for (int k = first; k <= last; ++k) to = text.find('\n', to) + 1;
  return text.substr(from, to - from);
}

// True when the suite drives another build (the Windows .exe under wine).
inline bool testing_another_build() {
  const char* cmd = std::getenv("DEPTHSERIES_COMMAND");
  return cmd && *cmd;
}

// The system's text for a missing file, as the build under test words it.
inline const char* missing_file_reason() {
  return testing_another_build() ? "File not found." : "No such file or directory";
}

// A file's path as the program shows it: the Windows build under wine sees /
// as drive Z:.
inline std::string shown_path(const std::string& path) {
  const char* cmd = std::getenv("DEPTHSERIES_COMMAND");
  if (!cmd || !*cmd) return path;
  std::string s = "Z:" + path;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// Exit statuses are compared in their low 8 bits (the Windows build gives the
// full condition code, of which a POSIX parent sees the low byte).
inline int low_byte(int status) { return status & 0xFF; }

// Puts text right-aligned into the 1-based inclusive column range of line.
inline void put_right(std::string& line, int first, int last, const std::string& text) {
  int width = last - first + 1;
  if (static_cast<int>(line.size()) < last) line.resize(last, ' ');
  std::string t = text.size() > static_cast<std::size_t>(width) ? text.substr(0, width) : text;
  line.replace(last - t.size(), t.size(), t);
}

inline std::string header_line(int node_count, int freq_id) {
  std::string line(49, ' ');
  line.replace(0, 20, " Soil state profile ");
  put_right(line, 25, 28, std::to_string(node_count));
  put_right(line, 40, 49, std::to_string(freq_id));
  return line;
}

struct RowText {
  std::string year = "2008", day = "45", hour = "6", minute = "30", node = "1";
  std::string uscs = "SM", depth, grtemp, water, ice, water_ice, vapour, flag = "A";
};

inline std::string row_line(const RowText& r) {
  std::string line(101, ' ');
  put_right(line, 2, 5, r.year);
  put_right(line, 8, 10, r.day);
  put_right(line, 14, 15, r.hour);
  put_right(line, 19, 20, r.minute);
  put_right(line, 23, 25, r.node);
  put_right(line, 29, 30, r.uscs);
  put_right(line, 35, 40, r.depth);
  put_right(line, 43, 49, r.grtemp);
  put_right(line, 52, 61, r.water);
  put_right(line, 64, 73, r.ice);
  put_right(line, 76, 85, r.water_ice);
  put_right(line, 88, 97, r.vapour);
  put_right(line, 101, 101, r.flag);
  return line;
}

// The three-node profile of the worked example: one block, freq_id 15.
inline std::vector<RowText> example_rows() {
  RowText a, b, c;
  a.node = "1";
  a.uscs = "SM";
  a.depth = "0.0";
  a.grtemp = "280.0";
  a.water = "0.2";
  a.ice = "0.0";
  a.water_ice = "0.2";
  a.vapour = "0.00001";
  a.flag = "A";
  b.node = "2";
  b.uscs = "SM";
  b.depth = "0.25";
  b.grtemp = "282.0";
  b.water = "0.3";
  b.ice = "0.1";
  b.water_ice = "0.4";
  b.vapour = "0.00002";
  b.flag = "B";
  c.node = "3";
  c.uscs = "CL";
  c.depth = "0.75";
  c.grtemp = "286.0";
  c.water = "0.5";
  c.ice = "0.0";
  c.water_ice = "0.5";
  c.vapour = "0.00004";
  c.flag = "Z";
  return {a, b, c};
}

inline std::string profile_text(int node_count, int freq_id, const std::vector<RowText>& rows,
                                const std::string& eol = "\r\n") {
  std::string s = header_line(node_count, freq_id) + eol + " second header line" + eol +
                  " third header line" + eol;
  for (const RowText& r : rows) s += row_line(r) + eol;
  return s;
}

inline std::string series_header(const std::string& freq_field) {
  return "freq_id: " + freq_field + "\r\n" +
         " Year   JD   Hr    M  USCS    Depth   Grtemp    Water         Ice       W + I       "
         "Vapor     F/T\r\n"
         "                                 m      K\r\n";
}

// The console output of a dialogue, answers not echoed (standard output is
// not a console): prompts held open, blank records of two blanks.
inline std::string screen_start() {
  return " Enter the name of the input file   \r\n"
         " You can enter as many depths as you like. You will be asked for them \r\n"
         "one at a time. Each depth has its own output file.   \r\n";
}
inline std::string screen_depth() {
  return "  \r\n Enter the target depth in meters   \r\n Enter the name of the output file   \r\n"
         " Do you want to pick any more target depths? ";
}

// Step b of a run of steps a minute apart from 2008, day 1, 00:00 (a
// scripted run refuses steps that do not run forward).
inline void step_time(RowText* r, int b) {
  r->year = std::to_string(2008 + b / 525600);
  r->day = std::to_string(1 + b % 525600 / 1440);
  r->hour = std::to_string(b % 1440 / 60);
  r->minute = std::to_string(b % 60);
}

// A profile of `blocks` two-node blocks, each giving one record at 0.5 m.
inline std::string long_profile(int blocks) {
  std::vector<RowText> example = example_rows();
  example[1].node = "1";
  example[2].node = "2";
  std::vector<RowText> rows;
  for (int b = 0; b < blocks; ++b) {
    step_time(&example[1], b);
    step_time(&example[2], b);
    rows.push_back(example[1]);
    rows.push_back(example[2]);
  }
  return profile_text(2, 15, rows);
}

// Message numbers of the conditions the record I/O services raise, and the
// severity bits of a condition code.
#pragma once

#include <cstdint>

enum Condition {
  COND_OK = 0,
  COND_PERMISSION_DENIED = 9,
  COND_CANNOT_OVERWRITE = 10,
  COND_REWIND_ERROR = 20,
  COND_RECORD_TOO_LONG = 22,
  COND_END_OF_FILE = 24,
  COND_CLOSE_ERROR = 28,
  COND_FILE_NOT_FOUND = 29,
  COND_OPEN_FAILURE = 30,
  COND_WRITE_ERROR = 38,
  COND_READ_ERROR = 39,
  COND_RECURSIVE_IO = 40,
  COND_NO_SUCH_DEVICE = 42,
  COND_FILE_NAME_ERROR = 43,
  COND_WRITE_READONLY = 47,
  COND_LIST_SYNTAX = 59,
  COND_FORMAT_LOOP = 60,
  COND_TYPE_MISMATCH = 61,
  COND_INPUT_CONVERSION = 64,
  COND_RECORD_OVERFLOW = 66,
  COND_ABORT_EVENT = 200,
};

// Status of a statement that captures it: 0, -1 at end of file, else the
// message number.
constexpr int STATUS_OK = 0;
constexpr int STATUS_EOF = -1;

constexpr std::uint32_t SEVERITY_SEVERE = 0xC0000000u;
constexpr std::uint32_t SEVERITY_ERROR = 0x80000000u;

constexpr std::uint32_t severe_code(int number) {
  return SEVERITY_SEVERE | static_cast<std::uint32_t>(number);
}

// Units and names that show in diagnostics.
constexpr int UNIT_CONSOLE_INPUT = -4;
constexpr int UNIT_CONSOLE_OUTPUT = -1;
constexpr int UNIT_INTERNAL = -5;
constexpr const char* NAME_CONSOLE_INPUT = "CONIN$";
constexpr const char* NAME_CONSOLE_OUTPUT = "CONOUT$";
constexpr const char* NAME_INTERNAL_FORMATTED = "Internal Formatted Read";
constexpr const char* NAME_INTERNAL_FREE_FORM = "Internal List-Directed Read";

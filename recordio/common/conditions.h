// The conditions the record I/O services raise: message number, severity and
// message text in one list, from which the enum and the catalogue are made.
#pragma once

#include <cstdint>

#include "recordio/common/units.h"

// X(name, number, severe, text): the text with "%d" (unit number) and "%s"
// (channel or event name) inserts.
#define DEPTHSERIES_CONDITIONS(X)                                                         \
  X(kCondPermissionDenied, 9, true, "permission to access file denied, unit %d, file %s") \
  X(kCondCannotOverwrite, 10, true, "cannot overwrite existing file, unit %d, file %s")   \
  X(kCondRewindError, 20, true, "REWIND error, unit %d, file %s")                         \
  X(kCondRecordTooLong, 22, true, "input record too long, unit %d, file %s")              \
  X(kCondEndOfFile, 24, true, "end-of-file during read, unit %d, file %s")                \
  X(kCondCloseError, 28, true, "CLOSE error, unit %d, file %s")                           \
  X(kCondFileNotFound, 29, true, "file not found, unit %d, file %s")                      \
  X(kCondOpenFailure, 30, true, "open failure, unit %d, file %s")                         \
  X(kCondWriteError, 38, true, "error during write, unit %d, file %s")                    \
  X(kCondReadError, 39, true, "error during read, unit %d, file %s")                      \
  X(kCondRecursiveIo, 40, true, "recursive I/O operation, unit %d, file %s")              \
  X(kCondNoSuchDevice, 42, true, "no such device, unit %d, file %s")                      \
  X(kCondFileNameError, 43, true, "file name specification error, unit %d, file %s")      \
  X(kCondWriteReadonly, 47, true, "write to READONLY file, unit %d, file %s")             \
  X(kCondListSyntax, 59, true, "list-directed I/O syntax error, unit %d, file %s")        \
  X(kCondFormatLoop, 60, true, "infinite format loop, unit %d, file %s")                  \
  X(kCondTypeMismatch, 61, true, "format/variable-type mismatch, unit %d, file %s")       \
  X(kCondInputConversion, 64, true, "input conversion error, unit %d, file %s")           \
  X(kCondRecordOverflow, 66, true, "output statement overflows record, unit %d, file %s") \
  X(kCondAbortEvent, 200, false, "program aborting due to %s event")

namespace depthseries {

enum Condition {
  kCondOk = 0,
#define DEPTHSERIES_CONDITION_ENUM(name, number, severe, text) name = number,
  DEPTHSERIES_CONDITIONS(DEPTHSERIES_CONDITION_ENUM)
#undef DEPTHSERIES_CONDITION_ENUM
};

// Status of a statement that captures it: 0, -1 at end of file, else the
// message number.
constexpr int kStatusOk = 0;
constexpr int kStatusEof = -1;

constexpr std::uint32_t kSeveritySevere = 0xC0000000u;
constexpr std::uint32_t kSeverityError = 0x80000000u;

constexpr std::uint32_t severe_code(int number) {
  return kSeveritySevere | static_cast<std::uint32_t>(number);
}

// Names that show in diagnostics.
constexpr const char* kNameConsoleInput = "CONIN$";
constexpr const char* kNameConsoleOutput = "CONOUT$";
constexpr const char* kNameInternalFormatted = "Internal Formatted Read";
constexpr const char* kNameInternalFreeForm = "Internal List-Directed Read";

}  // namespace depthseries

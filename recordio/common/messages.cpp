#include "recordio/common/messages.h"

namespace {

struct Message {
  int number;
  const char* text;
};

constexpr Message CATALOGUE[] = {
    {9, "permission to access file denied, unit %d, file %s"},
    {10, "cannot overwrite existing file, unit %d, file %s"},
    {20, "REWIND error, unit %d, file %s"},
    {22, "input record too long, unit %d, file %s"},
    {24, "end-of-file during read, unit %d, file %s"},
    {28, "CLOSE error, unit %d, file %s"},
    {29, "file not found, unit %d, file %s"},
    {30, "open failure, unit %d, file %s"},
    {38, "error during write, unit %d, file %s"},
    {39, "error during read, unit %d, file %s"},
    {40, "recursive I/O operation, unit %d, file %s"},
    {42, "no such device, unit %d, file %s"},
    {43, "file name specification error, unit %d, file %s"},
    {47, "write to READONLY file, unit %d, file %s"},
    {59, "list-directed I/O syntax error, unit %d, file %s"},
    {60, "infinite format loop, unit %d, file %s"},
    {61, "format/variable-type mismatch, unit %d, file %s"},
    {64, "input conversion error, unit %d, file %s"},
    {66, "output statement overflows record, unit %d, file %s"},
    {200, "program aborting due to %s event"},
};

}  // namespace

const char* message_text(int number) {
  for (const Message& m : CATALOGUE) {
    if (m.number == number) return m.text;
  }
  return nullptr;
}

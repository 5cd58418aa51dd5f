/*
 * Expands the condition list in conditions.h into a table of number, severity and text, and
 * answers both lookups by linear search over it.
 */
#include "recordio/common/messages.h"

#include "recordio/common/conditions.h"

namespace depthseries {

namespace {

struct Message {
  int number;
  bool severe;
  const char* text;
};

constexpr Message kCatalogue[] = {
#define DEPTHSERIES_CONDITION_MESSAGE(name, number, severe, text) {number, severe, text},
    DEPTHSERIES_CONDITIONS(DEPTHSERIES_CONDITION_MESSAGE)
#undef DEPTHSERIES_CONDITION_MESSAGE
};

const Message* find_message(int number) {
  for (const Message& m : kCatalogue) {
    // On a repeated number the first entry wins.
    if (m.number == number) return &m;
  }
  return nullptr;
}

}  // namespace

const char* message_text(int number) {
  const Message* m = find_message(number);
  return m != nullptr ? m->text : nullptr;
}

std::uint32_t condition_code(int number) {
  const Message* m = find_message(number);
  // A number not in the table gets the severe bits.
  std::uint32_t severity = m != nullptr && !m->severe ? kSeverityError : kSeveritySevere;
  return severity | static_cast<std::uint32_t>(number);
}

}  // namespace depthseries

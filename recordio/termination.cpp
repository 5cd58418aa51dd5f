// The three ends of a run: normal stop, severe condition, console event.
#include "recordio/termination.h"

#include <cstring>

#include "recordio/channel.h"
#include "recordio/conditions.h"
#include "recordio/messages.h"
#include "recordio/platform.h"

namespace {

// Room for a platform error or note line, the diagnostic line and the
// call-stack listing: everything goes to standard error in one write.
constexpr std::size_t DIAGNOSTIC_MAX = 16384;

// A fixed buffer filled with explicit lengths and never null-terminated, so the whole diagnostic
// leaves in one platform_write of exactly length bytes.
struct Text {
  char bytes[DIAGNOSTIC_MAX];
  std::size_t length;
};

// Input past the buffer's end is cut without notice; once the buffer is full, later appends add
// nothing.
void append(Text* t, const char* s, std::size_t n) {
  std::size_t room = DIAGNOSTIC_MAX - t->length;
  if (n > room) n = room;
  std::memcpy(t->bytes + t->length, s, n);
  t->length += n;
}

void append(Text* t, const char* s) { append(t, s, std::strlen(s)); }

void append_number(Text* t, long long v) {
  char digits[24];
  int n = 0;
  // Negating through unsigned arithmetic keeps the most negative long long from overflowing. For v
  // = -42, u = 42, the loop stores "2" then "4", and the sign and the reversed digits give "-42".
  unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v)
                               : static_cast<unsigned long long>(v);
  // A do-while, so that v = 0 still gives the single digit "0".
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) append(t, "-", 1);
  while (n > 0) append(t, &digits[--n], 1);
}

// "<tag>: <text>" + line end.
void append_tagged_line(Text* t, const char* text) {
  append(t, DIAGNOSTIC_TAG);
  append(t, ": ");
  append(t, text);
  append(t, "\n");
}

void append_diagnostic(Text* t, std::uint32_t code, int unit, const char* insert) {
  // The message number is the code's low 16 bits. The test for severe needs every bit of
  // SEVERITY_SEVERE to be set, not just one of them.
  int number = static_cast<int>(code & 0xFFFFu);
  bool severe = (code & SEVERITY_SEVERE) == SEVERITY_SEVERE;
  append(t, DIAGNOSTIC_TAG);
  append(t, severe ? ": severe (" : ": error (");
  append_number(t, number);
  append(t, "): ");
  const char* text = message_text(number);
  // With no message text for the number, the fallback still shows the unit and the name through
  // the same %d and %s placeholders.
  if (text == nullptr) text = "unknown condition, unit %d, file %s";
  for (const char* p = text; *p != '\0'; ++p) {
    // Only %d (the unit) and %s (the insert, or nothing when it is null) are replaced. Any other
    // '%' is copied as it stands.
    if (p[0] == '%' && p[1] == 'd') {
      append_number(t, unit);
      ++p;
    } else if (p[0] == '%' && p[1] == 's') {
      append(t, insert != nullptr ? insert : "");
      ++p;
    } else {
      append(t, p, 1);
    }
  }
  append(t, "\n");
}

[[noreturn]] void end_severe(Text* t, std::uint32_t code) {
  // The call-stack listing fills whatever room the diagnostic left, so everything reaches standard
  // error in one write before the channels close and the process exits.
  t->length += platform_stack_listing(t->bytes + t->length, DIAGNOSTIC_MAX - t->length);
  platform_write(platform_std_stream(STD_ERROR), t->bytes, t->length);
  close_all_channels();
  platform_exit(code);
}

const char* const EVENT_NAMES[] = {"control-C", "control-BREAK", "window-CLOSE"};

}  // namespace

void start_run() {
  platform_fp_setup();
  platform_start_event_thread(handle_console_event);
}

void issue_diagnostic(std::uint32_t code, int unit, const char* insert, int platform_error) {
  // Each thread keeps its own buffer, and each call starts from empty, so the severe path needs no
  // allocation.
  static thread_local Text t;
  t.length = 0;
  if (platform_error != 0) {
    char reason[512];
    platform_error_text(platform_error, reason, sizeof reason);
    append_tagged_line(&t, reason);
  }
  append_diagnostic(&t, code, unit, insert);
  // A severe code never gets back here: end_severe adds the listing, writes, closes the channels
  // and exits with the code itself.
  if ((code & SEVERITY_SEVERE) == SEVERITY_SEVERE) end_severe(&t, code);
  platform_write(platform_std_stream(STD_ERROR), t.bytes, t.length);
}

void raise_severe(int number, int unit, const char* name, int platform_error) {
  issue_diagnostic(severe_code(number), unit, name, platform_error);
  // Exiting here after the diagnostic means raise_severe does not return even when
  // issue_diagnostic returns.
  platform_exit(severe_code(number));
}

// The note goes on its own tagged line ahead of the diagnostic, and the listing follows both.
void raise_severe_with_note(int number, int unit, const char* name, const char* note) {
  static thread_local Text t;
  t.length = 0;
  append_tagged_line(&t, note);
  std::uint32_t code = severe_code(number);
  append_diagnostic(&t, code, unit, name);
  end_severe(&t, code);
}

void stop_run() {
  close_all_channels();
  platform_exit(0);
}

void handle_console_event(int event) {
  // Events outside EVENT_INTERRUPT..EVENT_CLOSE are ignored. An event inside that range is used
  // directly as the index into EVENT_NAMES.
  if (event < EVENT_INTERRUPT || event > EVENT_CLOSE) return;
  // Error severity makes issue_diagnostic return instead of ending, so no call-stack listing is
  // written and the exit status comes from the event.
  issue_diagnostic(SEVERITY_ERROR | COND_ABORT_EVENT, 0, EVENT_NAMES[event], 0);
  // No listing; channels that a statement holds are passed over.
  close_all_channels();
  platform_exit(platform_event_status(event));
}

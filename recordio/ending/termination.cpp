// The three ends of a run: normal stop, severe condition, console event.
#include "recordio/ending/termination.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "recordio/common/conditions.h"
#include "recordio/common/messages.h"
#include "recordio/ending/file_diagnostic.h"
#include "recordio/ending/pending_files.h"
#include "recordio/ending/record_failure.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

std::atomic<ChannelCloser> channel_closer{nullptr};

// Closes the channels through the registered closer (none: nothing is open).
bool close_channels(bool wait_for_statements) {
  ChannelCloser closer = channel_closer.load(std::memory_order_seq_cst);
  return closer != nullptr && closer(wait_for_statements);
}

// Room for a platform error or note line, the diagnostic line and the
// call-stack listing: everything goes to standard error in one write.
constexpr std::size_t kDiagnosticMax = 16384;

struct Text {
  char bytes[kDiagnosticMax];
  std::size_t length;
};

void append(Text* t, const char* s, std::size_t n) {
  std::size_t room = kDiagnosticMax - t->length;
  if (n > room) n = room;
  std::memcpy(t->bytes + t->length, s, n);
  t->length += n;
}

void append(Text* t, const char* s) { append(t, s, std::strlen(s)); }

void append_number(Text* t, long long v) {
  char digits[24];
  int n = 0;
  unsigned long long u =
      v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) append(t, "-", 1);
  while (n > 0) append(t, &digits[--n], 1);
}

// "<tag>: <text>" + line end.
void append_tagged_line(Text* t, const char* text) {
  append(t, kDiagnosticTag);
  append(t, ": ");
  append(t, text);
  append(t, "\n");
}

void append_diagnostic(Text* t, std::uint32_t code, int unit, const char* insert) {
  int number = static_cast<int>(code & 0xFFFFu);
  bool severe = (code & kSeveritySevere) == kSeveritySevere;
  append(t, kDiagnosticTag);
  append(t, severe ? ": severe (" : ": error (");
  append_number(t, number);
  append(t, "): ");
  const char* text = message_text(number);
  if (text == nullptr) text = "unknown condition, unit %d, file %s";
  for (const char* p = text; *p != '\0'; ++p) {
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

// The main thread and the event thread may both end the run at once: each
// writes its text in one piece, never interleaved with the other's.
std::mutex error_stream_lock;

void write_error_text(const Text* t) {
  std::lock_guard<std::mutex> lock(error_stream_lock);
  platform_write(platform_std_stream(StdStream::kError), t->bytes, t->length);
}

// An end takes the error stream for good before the process goes, so that its
// exit never cuts the other thread's text short in the middle of its write
// (a diagnostic with its listing may be longer than a pipe writes at once).
[[noreturn]] void exit_holding_error_stream(std::uint32_t code) {
  error_stream_lock.lock();
  platform_exit(code);
}

// The owners of files under temporary names: a fixed list, so that the
// failed end walks it without a lock or an allocation.
constexpr int kPendingOwnersMax = 8;
std::atomic<PendingFiles*> pending_owners[kPendingOwnersMax];

void run_failed_end_cleanup() {
  for (auto& owner : pending_owners)
    if (PendingFiles* files = owner.exchange(nullptr)) files->remove_all();
}

// The scripted form: set before the first channel opens, read at the end.
std::atomic<bool> scripted_form{false};
std::atomic<bool> scripted_listing{false};

[[noreturn]] void end_severe(Text* t, std::uint32_t code) {
  if (!scripted_form.load() || scripted_listing.load())
    t->length += platform_stack_listing(t->bytes + t->length, kDiagnosticMax - t->length);
  write_error_text(t);
  close_channels(false);
  run_failed_end_cleanup();
  exit_holding_error_stream(code);
}

// The first end to claim the run (normal stop, severe condition, console
// event) gives the exit status and the only diagnostic: a run never ends with
// status 0 after an event's diagnostic, nor with an event's status after a
// silent success. Once an end is under way, a condition raised on another
// thread (a statement finding its channel closed under it, a write to a
// stream the end has closed) is a consequence of that end, not a fault of its
// own: that thread parks. The thread that claimed the end may still raise one
// (a failure of the closing itself).
enum EndClaim { kEndNone, kEndStop, kEndSevere, kEndEvent };
std::atomic<int> end_claim{kEndNone};
thread_local bool this_thread_ends = false;

bool claim_end(int end) {
  int none = kEndNone;
  if (end_claim.compare_exchange_strong(none, end, std::memory_order_seq_cst)) {
    this_thread_ends = true;
    return true;
  }
  return this_thread_ends;
}

void claim_end_or_park(int end) {
  if (!claim_end(end)) park_until_exit();
}

// Library mode (LibraryCaller): the thread's failures go to its caller.
thread_local bool library_mode = false;

void copy_text(char* out, std::size_t size, const char* text, std::size_t n) {
  if (n >= size) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// A library caller's failure: the lines the scripted form would write, with
// nothing written, no end claimed, nothing closed.
[[noreturn]] void throw_failure(const Text* t, int condition, int unit, const char* insert,
                                int platform_error, std::uint32_t status) {
  RecordFailure f{};
  f.condition = condition;
  f.unit = unit;
  f.platform_error = platform_error;
  f.status = static_cast<int>(status);
  const char* name = insert != nullptr ? insert : "";
  copy_text(f.insert, sizeof f.insert, name, std::strlen(name));
  copy_text(f.text, sizeof f.text, t->bytes, t->length);
  throw RecordFailureError(f);
}

const char* const kEventNames[] = {"control-C", "control-BREAK", "window-CLOSE"};

}  // namespace

bool register_pending_files(PendingFiles* files) {
  for (auto& owner : pending_owners) {
    PendingFiles* none = nullptr;
    if (owner.compare_exchange_strong(none, files)) return true;
  }
  return false;
}

void unregister_pending_files(PendingFiles* files) {
  for (auto& owner : pending_owners) {
    PendingFiles* own = files;
    owner.compare_exchange_strong(own, nullptr);
  }
}

bool run_ending() { return end_claim.load(std::memory_order_seq_cst) != kEndNone; }

void claim_normal_end() { claim_end_or_park(kEndStop); }

void start_run(RunForm form) {
  if (form == RunForm::kScripted) {
    platform_fill_standard_streams();
    platform_ignore_broken_pipe();
    // A crash in a library (out of memory while drawing) still takes the
    // temporaries with it; the depth series files are out before drawing.
    platform_on_fault(run_failed_end_cleanup);
  }
  platform_fp_setup();
  if (int error = platform_start_event_thread(handle_console_event)) {
    // Without it the interrupt key would do nothing at all: better not to
    // start. Nothing is open yet.
    static Text t;
    t.length = 0;
    char reason[512];
    platform_error_text(error, reason, sizeof reason);
    append_tagged_line(&t, reason);
    append_tagged_line(&t, "cannot start the thread that takes console events; nothing done");
    write_error_text(&t);
    platform_exit(kStatusNoEventThread);
  }
}

void register_channel_closer(ChannelCloser closer) {
  channel_closer.store(closer, std::memory_order_seq_cst);
}

void park_until_exit() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

LibraryCaller::LibraryCaller() : previous_(library_mode) { library_mode = true; }
LibraryCaller::~LibraryCaller() { library_mode = previous_; }
bool library_caller() { return library_mode; }

void issue_diagnostic(std::uint32_t code, int unit, const char* insert, int platform_error) {
  static thread_local Text t;
  t.length = 0;
  if (platform_error != 0) {
    char reason[512];
    platform_error_text(platform_error, reason, sizeof reason);
    append_tagged_line(&t, reason);
  }
  bool severe = (code & kSeveritySevere) == kSeveritySevere;
  if (severe && library_mode) {
    append_diagnostic(&t, code, unit, insert);
    throw_failure(&t, static_cast<int>(code & 0xFFFFu), unit, insert, platform_error, code);
  }
  if (severe) claim_end_or_park(kEndSevere);
  append_diagnostic(&t, code, unit, insert);
  if (severe) end_severe(&t, code);
  write_error_text(&t);
}

void raise_severe(int number, int unit, const char* name, int platform_error) {
  issue_diagnostic(severe_code(number), unit, name, platform_error);
  platform_exit(severe_code(number));
}

void write_tagged_line(const char* text) {
  static thread_local Text t;
  t.length = 0;
  append_tagged_line(&t, text);
  write_error_text(&t);
}

void set_scripted_diagnostics(bool listing) {
  scripted_listing.store(listing);
  scripted_form.store(true);
}

void raise_open_refusal(int number, int unit, const char* name, int platform_error,
                        int system_error) {
  if (!scripted_form.load() && !library_mode) raise_severe(number, unit, name, platform_error);
  static thread_local Text t;
  t.length = 0;
  char line[1600];
  file_diagnostic_text(line, sizeof line, number, name,
                       system_error != 0 ? system_error : platform_error);
  append_tagged_line(&t, line);
  if (library_mode)
    throw_failure(&t, number, unit, name, system_error != 0 ? system_error : platform_error,
                  severe_code(number));
  end_severe(&t, severe_code(number));
}

void raise_severe_with_note(int number, int unit, const char* name, const char* note) {
  if (!library_mode) claim_end_or_park(kEndSevere);
  static thread_local Text t;
  t.length = 0;
  append_tagged_line(&t, note);
  std::uint32_t code = severe_code(number);
  append_diagnostic(&t, code, unit, name);
  if (library_mode) throw_failure(&t, number, unit, name, 0, code);
  end_severe(&t, code);
}

void end_run_with_line(int status, const char* text) {
  if (!library_mode) claim_end_or_park(kEndSevere);
  static thread_local Text t;
  t.length = 0;
  append_tagged_line(&t, text);
  if (library_mode) throw_failure(&t, 0, 0, "", 0, static_cast<std::uint32_t>(status));
  write_error_text(&t);
  close_channels(false);
  run_failed_end_cleanup();
  exit_holding_error_stream(static_cast<std::uint32_t>(status));
}

void stop_run(int status) {
  close_channels(false);
  // An event that came during the closing has written its diagnostic and
  // ends the run with its own status.
  claim_end_or_park(kEndStop);
  exit_holding_error_stream(status);
}

void handle_console_event(int event, const TerminationRequest* request) {
  if (event < kEventInterrupt || event > kEventTerminate) return;
  if (event == kEventTerminate && request == nullptr) return;
  // The normal stop has closed everything and is ending the run with
  // success: the event came after the run's end.
  claim_end_or_park(kEndEvent);
  if (event == kEventTerminate) {
    // No console event, so no message of the catalogue: a line of our own.
    static Text t;
    t.length = 0;
    append(&t, kDiagnosticTag);
    append(&t, ": terminated (");
    append(&t, request->name);
    append(&t, ")\n");
    write_error_text(&t);
  } else {
    issue_diagnostic(condition_code(kCondAbortEvent), 0, kEventNames[event], 0);
  }
  // No listing. A statement under way on the main thread still holds its
  // channel: one on a file is let finish (so a record written is also cut
  // where it must be), one waiting at the console is passed over.
  close_channels(true);
  run_failed_end_cleanup();
  exit_holding_error_stream(event == kEventTerminate ? request->status
                                                     : platform_event_status(event));
}

}  // namespace depthseries

// How a run ends: the diagnostic line on standard error, the closing of every
// channel (at most once per run) and the exit status. On a thread in library
// mode (record_failure.h) a severe condition, a refused open and a failed end
// throw RecordFailureError instead: nothing written, nothing closed, no exit.
#pragma once

#include <cstdint>

namespace depthseries {

// The tag that starts every diagnostic and platform error line.
constexpr const char* kDiagnosticTag = "depthseries";

// Exit status of a run that could not take console events (no thread could
// start): ended before anything was opened. 71, the usual status of a system
// error such as a thread that cannot be made.
constexpr int kStatusNoEventThread = 71;

// Which form the run has. The dialogue keeps the platform's standard streams
// and signal dispositions as they came; the scripted form first gives each
// closed standard stream the null device and takes a broken pipe as a write
// error, so that every other file still gets its records.
enum class RunForm { kDialogue, kScripted };

// Start of the run: floating-point set-up and the console event thread.
// Ends the run with kStatusNoEventThread when that thread cannot start.
void start_run(RunForm form = RunForm::kDialogue);

// The closing of every open channel at an end of the run. The channel layer
// registers it when it connects its first channel, so that this layer never
// calls into the channels (they raise conditions through it). With
// wait_for_statements, a statement under way on a disk file is let finish.
// Returns false when the closing had already run or is under way.
using ChannelCloser = bool (*)(bool wait_for_statements);
void register_channel_closer(ChannelCloser closer);

// Waits for the process to end (the end of the run is under way elsewhere).
[[noreturn]] void park_until_exit();

// Writes the diagnostic for `code` (a 32-bit condition code). `insert` is the
// channel name (unit-and-file messages) or the event name (message 200).
// platform_error != 0 writes the platform error line first. A severe code ends
// the run (listing, the channel closer, exit) and does not return.
void issue_diagnostic(std::uint32_t code, int unit, const char* insert, int platform_error);

// Shorthand for a severe condition: never returns.
[[noreturn]] void raise_severe(int number, int unit, const char* name, int platform_error);

// The scripted form's diagnostics: a refused open is one line in the user's
// words (raise_open_refusal), and no severe condition writes the call-stack
// listing unless `listing` asks for it. The console dialogue never calls it.
void set_scripted_diagnostics(bool listing);

// A refused open, as raise_severe(number, unit, name, platform_error); in the
// scripted form the one line "NAME: what (system_error's text); hint".
[[noreturn]] void raise_open_refusal(int number, int unit, const char* name, int platform_error,
                                     int system_error);

// A severe condition with an explanatory line ("depthseries: " + note) written
// before the diagnostic line, in the place of the platform error line. Used
// where the program refuses input that the record services would accept.
[[noreturn]] void raise_severe_with_note(int number, int unit, const char* name, const char* note);

// A line of the program's own on standard error, "depthseries: " + text, in
// one write that no diagnostic of another thread interleaves (a warning
// that does not end the run).
void write_tagged_line(const char* text);

// A failed end of the program's own, not a condition: the line
// "depthseries: " + text, every channel closed, the failed end's cleanup,
// exit with `status`. No call-stack listing: the line says it all.
[[noreturn]] void end_run_with_line(int status, const char* text);

class PendingFiles;
// The files under a temporary name that every end of the run but the normal
// stop (a severe condition, a console event) removes right before the
// process goes. Registered by their owner for its lifetime (a few owners at
// once); false when the list is full.
bool register_pending_files(PendingFiles* files);
void unregister_pending_files(PendingFiles* files);

// Whether an end of the run has been claimed (by any thread).
bool run_ending();

// The outputs are about to be put in place: from here the run ends normally.
// An event that comes later finds the run ended and waits for the exit; a
// condition this thread raises still ends it as a failure. Parks when
// another end was first.
void claim_normal_end();

// The normal stop: nothing written, every channel closed, exit status 0 (or
// the given one: a run that wrote everything but has a warning to report).
[[noreturn]] void stop_run(int status = 0);

// The console event handler (runs on the event thread); request comes with
// kEventTerminate.
struct TerminationRequest;
void handle_console_event(int event, const TerminationRequest* request);

}  // namespace depthseries

#include "app/output/output_file.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "recordio/channel/open_refusal.h"
#include "recordio/common/units.h"
#include "recordio/ending/termination.h"

namespace depthseries {

namespace {
// The file whose temporary name a failed end removes. The ending room keeps
// one cleanup slot; one whole file is pending at a time.
std::atomic<OutputFile*> pending_file{nullptr};
}  // namespace

// Runs on a failed end, possibly on the event thread while the main thread
// still writes: the name goes, the process follows at once.
void remove_pending_output_file() {
  if (OutputFile* f = pending_file.exchange(nullptr)) f->remove_temporary();
}

void OutputFile::remove_temporary() {
  PlatformHandle h = handle_.exchange(kNoHandle);
  // A system that cannot remove an open file would keep it.
  if (h != kNoHandle) (void)platform_close(h);
  (void)std::remove(temp_);
}

OutputFile::~OutputFile() {
  if (!pending_) return;
  OutputFile* self = this;
  if (pending_file.compare_exchange_strong(self, nullptr)) set_failed_end_cleanup(nullptr);
  remove_temporary();
}

OutputProblem OutputFile::problem(Condition condition, int error) const {
  if (target_ == Target::kStandardOutput)
    return {condition, kUnitConsoleOutput, kNameConsoleOutput, error, nullptr};
  return {condition, unit_, final_, error, nullptr};
}

OutputProblem OutputFile::refused_open(Condition condition, int error, int system_error) const {
  OutputProblem p = problem(condition, error);
  p.refused_open = true;
  p.system_error = system_error;
  return p;
}

OutputProblem OutputFile::prepare(const char* final_name, int unit) {
  unit_ = unit;
  used_ = 0;
  if (final_name == nullptr) {
    target_ = Target::kStandardOutput;
    return {};
  }
  std::snprintf(final_, sizeof final_, "%s", final_name);
  std::error_code ec;
  auto status = std::filesystem::status(final_name, ec);
  if (std::filesystem::is_directory(status)) return refused_open(kCondPermissionDenied, 0, 0);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    target_ = Target::kDirect;
    return {};
  }
  // A name no other run picks at the same moment, and that does not end in
  // the final name's extension.
  std::random_device device;
  unsigned long long salt =
      (static_cast<unsigned long long>(device()) << 20) ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::snprintf(temp_, sizeof temp_, "%s.tmp%06llx", final_name, salt & 0xFFFFFFull);
  target_ = Target::kTemporary;
  pending_ = true;
  pending_file.store(this);
  set_failed_end_cleanup(remove_pending_output_file);
  return {};
}

OutputProblem OutputFile::open() {
  buffer_ = std::make_unique<char[]>(kBufferSize);
  if (target_ == Target::kStandardOutput) {
    handle_.store(platform_std_stream(StdStream::kOutput));
    return {};
  }
  PlatformHandle h = kNoHandle;
  bool read_only = false;
  OpenOutcome outcome = platform_open(write_name(), true, &h, &read_only, OpenUse::kOutput);
  OpenRefusal r = open_refusal(outcome);
  if (r.condition != 0)
    return refused_open(static_cast<Condition>(r.condition), r.error, outcome.error);
  handle_.store(h);
  if (read_only) return problem(kCondWriteReadonly, 0);
  if (target_ == Target::kTemporary) {
    // A fresh name, but an old file of that name would show past our end.
    if (int error = platform_truncate_here(h)) return problem(kCondWriteError, error);
  }
  return {};
}

void OutputFile::release_handle() {
  PlatformHandle h = handle_.exchange(kNoHandle);
  if (h != kNoHandle) (void)platform_close(h);
}

OutputProblem OutputFile::flush() {
  if (used_ == 0) return {};
  if (int error = platform_write(handle_.load(), buffer_.get(), used_))
    return problem(kCondWriteError, error);
  used_ = 0;
  return {};
}

OutputProblem OutputFile::make_room(std::size_t n) {
  if (kBufferSize - used_ < n) return flush();
  return {};
}

OutputProblem OutputFile::write(const char* text, std::size_t n) {
  if (OutputProblem p = make_room(n)) return p;
  std::memcpy(tail(), text, n);
  advance(n);
  return {};
}

OutputProblem OutputFile::commit() {
  if (buffer_)
    if (OutputProblem p = flush()) return p;
  if (target_ == Target::kStandardOutput) return {};
  PlatformHandle h = handle_.exchange(kNoHandle);
  if (h != kNoHandle)
    if (int error = platform_close(h)) return problem(kCondCloseError, error);
  if (target_ != Target::kTemporary) return {};
  std::error_code ec;
  std::filesystem::rename(temp_, final_, ec);
  if (ec) {
    std::snprintf(note_, sizeof note_, "cannot rename %s to %s: %s", temp_, final_,
                  ec.message().c_str());
    return {kCondWriteError, unit_, final_, 0, note_};
  }
  pending_ = false;
  OutputFile* self = this;
  if (pending_file.compare_exchange_strong(self, nullptr)) set_failed_end_cleanup(nullptr);
  return {};
}

}  // namespace depthseries

#include "app/output/output_file.h"

#include <cstdio>
#include <cstring>

#include "app/output/made_name.h"
#include "app/output/output_commit.h"
#include "recordio/channel/open_refusal.h"
#include "recordio/common/units.h"
#include "recordio/ending/termination.h"

namespace depthseries {

namespace {

constexpr char kTempMark[] = ".depthseries-";
constexpr char kTempEnd[] = ".tmp";
// Twelve letters or digits: 62 bits, beyond guessing.
constexpr std::size_t kRandomLength = 12;
// The final name's part in the temporary name: with the mark, the random
// letters and the end, the name stays within the usual 255-byte limit of a
// name in a folder.
constexpr std::size_t kBaseInTempMax = 200;

// How many bytes of the base name the temporary keeps: whole UTF-8
// characters only.
std::size_t base_kept(const char* base) {
  std::size_t n = std::strlen(base);
  if (n <= kBaseInTempMax) return n;
  n = kBaseInTempMax;
  while (n > 0 && (static_cast<unsigned char>(base[n]) & 0xC0) == 0x80) --n;
  return n;
}

struct Leftovers {
  const char* prefix;  // `.NAME.depthseries-`
  std::size_t prefix_length;
  char* path;  // the folder's part, then room for the entry
  std::size_t folder_length;
  std::size_t cap;
};

// An entry named as this output's temporary: the prefix, the random letters
// and the end. Removed when no run holds it (a killed run's leftover).
void remove_if_leftover(const char* entry, void* context) {
  auto* l = static_cast<Leftovers*>(context);
  std::size_t n = std::strlen(entry);
  if (n != l->prefix_length + kRandomLength + sizeof kTempEnd - 1) return;
  if (std::strncmp(entry, l->prefix, l->prefix_length) != 0) return;
  if (std::strcmp(entry + n - (sizeof kTempEnd - 1), kTempEnd) != 0) return;
  if (l->folder_length + n + 1 > l->cap) return;
  std::memcpy(l->path + l->folder_length, entry, n + 1);
  (void)platform_remove_if_unheld(l->path);
}

}  // namespace

OutputFile::~OutputFile() {
  if (handle_ != kNoHandle && target_ != Target::kStandardOutput) (void)platform_close(handle_);
  // Not put in place: the temporary goes.
  if (slot_ >= 0) {
    (void)platform_remove(temp_);
    commit_->pending().release(slot_);
  }
}

OutputProblem OutputFile::problem(Condition condition, int error) const {
  if (target_ == Target::kStandardOutput)
    return {condition, kUnitConsoleOutput, kNameConsoleOutput, error, nullptr};
  return {condition, unit_, shown_, error, nullptr};
}

OutputProblem OutputFile::refused_by_system(int system_error) const {
  OpenRefusal r = open_refusal({system_error, false});
  return refused_open(static_cast<Condition>(r.condition), r.error, system_error);
}

OutputProblem OutputFile::refused_open(Condition condition, int error, int system_error) const {
  OutputProblem p = problem(condition, error);
  p.refused_open = true;
  p.system_error = system_error;
  return p;
}

OutputProblem OutputFile::prepare(const char* final_name, int unit, OutputCommit* commit) {
  unit_ = unit;
  commit_ = commit;
  used_ = 0;
  if (final_name == nullptr) {
    target_ = Target::kStandardOutput;
    return {};
  }
  std::snprintf(shown_, sizeof shown_, "%s", final_name);
  std::snprintf(final_, sizeof final_, "%s", final_name);
  PathKind kind = platform_path_kind(final_name);
  if (kind == PathKind::kFolder) {
    // What the system answers when a folder is opened for writing.
    PlatformHandle h = kNoHandle;
    bool read_only = false;
    OpenOutcome outcome = platform_open(final_name, false, &h, &read_only, OpenUse::kOutput);
    if (h != kNoHandle) (void)platform_close(h);
    return refused_open(kCondPermissionDenied, 0, outcome.error);
  }
  // A device or pipe is reached by the name as given (/dev/stdout's link
  // ends at no name of the file system).
  if (kind == PathKind::kOther) {
    target_ = Target::kDirect;
    return {};
  }
  // A link to a file is followed to the name it stands for: that file is
  // replaced, the link stays (the file the command line's identity check saw).
  if (!platform_follow_links(final_name, final_, sizeof final_))
    std::snprintf(final_, sizeof final_, "%s", final_name);
  // Folders and devices have gone above: a file or a new name.
  if (kind == PathKind::kFile && !platform_path_writable(final_))
    return problem(kCondWriteReadonly, 0);
  target_ = Target::kTemporary;
  const char* base = output_base_name(final_);
  std::size_t folder = static_cast<std::size_t>(base - final_);
  std::size_t kept = base_kept(base);
  std::size_t length =
      folder + 1 + kept + (sizeof kTempMark - 1) + kRandomLength + (sizeof kTempEnd - 1);
  if (length + 1 > sizeof temp_) return refused_open(kCondOpenFailure, 0, 0);
  std::memcpy(temp_, final_, folder);
  temp_[folder] = '.';
  std::memcpy(temp_ + folder + 1, base, kept);
  std::memcpy(temp_ + folder + 1 + kept, kTempMark, sizeof kTempMark - 1);
  prefix_ = folder + 1 + kept + sizeof kTempMark - 1;
  temp_[prefix_] = '\0';
  return {};
}

void OutputFile::remove_leftovers() {
  const char* base = output_base_name(final_);
  std::size_t folder = static_cast<std::size_t>(base - final_);
  char folder_name[kOutputNameMax];
  if (folder == 0) {
    std::snprintf(folder_name, sizeof folder_name, ".");
  } else {
    std::memcpy(folder_name, final_, folder);
    folder_name[folder] = '\0';
  }
  char path[kOutputNameMax + 300];
  std::memcpy(path, final_, folder);
  Leftovers l{temp_ + folder, prefix_ - folder, path, folder, sizeof path};
  platform_list_folder(folder_name, remove_if_leftover, &l);
}

OutputProblem OutputFile::open() {
  buffer_ = std::make_unique<char[]>(kBufferSize);
  if (target_ == Target::kStandardOutput) {
    handle_ = platform_std_stream(StdStream::kOutput);
    return {};
  }
  if (target_ == Target::kDirect) {
    if (int error = platform_open_stream(final_, &handle_)) return refused_by_system(error);
    return {};
  }
  remove_leftovers();
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  int error = 0;
  // A name already taken (by chance, or planted) is passed over for another;
  // a folder that refuses every name refuses the last one too.
  for (int attempt = 0; attempt < 8; ++attempt) {
    unsigned char random[kRandomLength];
    if (int e = platform_random_bytes(random, sizeof random)) return problem(kCondOpenFailure, e);
    for (std::size_t i = 0; i < kRandomLength; ++i)
      temp_[prefix_ + i] = kLetters[random[i] % (sizeof kLetters - 1)];
    std::memcpy(temp_ + prefix_ + kRandomLength, kTempEnd, sizeof kTempEnd);
    // Announced to the failed end before it exists, so that an end that
    // comes during the creation still removes it.
    slot_ = commit_->pending().reserve(temp_);
    if (slot_ < 0) {
      if (run_ending()) park_until_exit();
      return problem(kCondOpenFailure, 0);
    }
    error = platform_create_new(temp_, &handle_);
    if (!commit_->pending().created(slot_, error == 0)) park_until_exit();
    if (error == 0) {
      commit_->add(this);
      return {};
    }
    slot_ = -1;
  }
  return refused_by_system(error);
}

OutputProblem OutputFile::flush() {
  if (used_ == 0) return {};
  if (int error = platform_write(handle_, buffer_.get(), used_))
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
  if (n > kBufferSize) {
    if (int error = platform_write(handle_, text, n)) return problem(kCondWriteError, error);
    return {};
  }
  std::memcpy(tail(), text, n);
  advance(n);
  return {};
}

OutputProblem OutputFile::finish() {
  if (buffer_)
    if (OutputProblem p = flush()) return p;
  if (target_ == Target::kStandardOutput) return {};
  PlatformHandle h = handle_;
  handle_ = kNoHandle;
  if (h != kNoHandle)
    if (int error = platform_close(h)) return problem(kCondCloseError, error);
  return {};
}

OutputProblem OutputFile::put_in_place() {
  if (slot_ < 0) return {};
  if (int error = platform_rename(temp_, final_)) {
    char reason[300];
    platform_error_text(error, reason, sizeof reason);
    std::snprintf(note_, sizeof note_, "cannot rename %s to %s: %s", temp_, final_, reason);
    return {kCondWriteError, unit_, shown_, 0, note_};
  }
  commit_->pending().release(slot_);
  slot_ = -1;
  return {};
}

}  // namespace depthseries

#include "app/output/output_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/output/made_name.h"
#include "app/output/output_commit.h"
#include "app/output/stream_name.h"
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
// A longer name keeps its first bytes and, after a '~', a hash of all of it:
// names alike in their first bytes get temporaries of their own.
constexpr std::size_t kHashLength = 16;

// How many bytes of the base name fit in `room`: whole UTF-8 characters only.
std::size_t base_kept(const char* base, std::size_t room) {
  std::size_t n = std::strlen(base);
  if (n <= room) return n;
  n = room;
  while (n > 0 && (static_cast<unsigned char>(base[n]) & 0xC0) == 0x80) --n;
  return n;
}

// 64-bit FNV-1a: spreads names, guards against nothing (the random letters
// and the hold do that).
std::uint64_t name_hash(const char* text) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char* p = text; *p; ++p) {
    h ^= static_cast<unsigned char>(*p);
    h *= 1099511628211ull;
  }
  return h;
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

const char* whole_file_refusal(const char* name) {
  if (standard_stream_named(name) != NamedStream::kNone) return nullptr;
  // A device or pipe is streamed; a folder is refused by its open.
  PathKind kind = platform_path_kind(name);
  if (kind != PathKind::kFile && kind != PathKind::kMissing) return nullptr;
  // The name a link stands for is the one replaced.
  char followed[kOutputNameMax];
  if (!platform_follow_links(name, followed, sizeof followed))
    std::snprintf(followed, sizeof followed, "%s", name);
  switch (platform_rename_bar(followed)) {
    case RenameBar::kNone:
      return nullptr;
    case RenameBar::kMountPoint:
      return "an output file is mounted on its own and cannot be replaced (mount its folder "
             "instead):";
    case RenameBar::kOtherFileSystem:
      return "an output file is on another file system than its folder and cannot be "
             "replaced:";
    case RenameBar::kFolderNotWritable:
      return "an output file's folder cannot be written (the file is made there under a "
             "temporary name):";
  }
  return nullptr;
}

OutputFile::~OutputFile() {
  if (handle_ != kNoHandle && target_ != Target::kStandardStream) (void)platform_close(handle_);
  // Not put in place: the temporary goes, then its hold.
  if (slot_ >= 0) {
    (void)platform_remove(temp_);
    commit_->pending().release(slot_);
  }
  if (hold_ != kNoHandle) (void)platform_close(hold_);
}

OutputProblem OutputFile::problem(Condition condition, int error) const {
  if (target_ == Target::kStandardStream && console_)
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
  if (NamedStream s = standard_stream_named(final_name); s != NamedStream::kNone) {
    target_ = Target::kStandardStream;
    stream_ = named_std_stream(s);
    console_ = final_name == nullptr || std::strcmp(final_name, "-") == 0;
    std::snprintf(shown_, sizeof shown_, "%s", final_name != nullptr ? final_name : "-");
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
  // A name the system cannot reach (a part too long for its folder) is
  // refused now, as its open would be, not by the rename after the pass.
  ReplacedFile old;
  if (int error = platform_replaced_file(final_, &old)) return refused_by_system(error);
  // Folders and devices have gone above: a file or a new name.
  if (kind == PathKind::kFile && !platform_path_writable(final_))
    return problem(kCondWriteReadonly, 0);
  target_ = Target::kTemporary;
  if (!name_temporary()) return refused_open(kCondOpenFailure, 0, 0);
  return {};
}

bool OutputFile::name_temporary() {
  const char* base = output_base_name(final_);
  std::size_t folder = static_cast<std::size_t>(base - final_);
  bool hashed = std::strlen(base) > kBaseInTempMax;
  std::size_t kept = base_kept(base, hashed ? kBaseInTempMax - 1 - kHashLength : kBaseInTempMax);
  std::size_t length = folder + 1 + kept + (hashed ? 1 + kHashLength : 0) + (sizeof kTempMark - 1) +
                       kRandomLength + (sizeof kTempEnd - 1);
  if (length + 1 > sizeof temp_) return false;
  std::memcpy(temp_, final_, folder);
  std::size_t at = folder;
  temp_[at++] = '.';
  std::memcpy(temp_ + at, base, kept);
  at += kept;
  if (hashed) {
    std::snprintf(temp_ + at, 2 + kHashLength, "~%016llx",
                  static_cast<unsigned long long>(name_hash(base)));
    at += 1 + kHashLength;
  }
  std::memcpy(temp_ + at, kTempMark, sizeof kTempMark - 1);
  prefix_ = at + sizeof kTempMark - 1;
  temp_[prefix_] = '\0';
  return true;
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
  if (target_ == Target::kStandardStream) {
    handle_ = platform_std_stream(stream_);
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
      // While it is written, as private as the file it replaces (and open
      // to its owner: a library may open it by name).
      ReplacedFile old;
      if (platform_replaced_file(final_, &old) == 0 && old.exists && old.regular) {
        old.mode |= 0600;
        (void)platform_take_access(handle_, old);
      }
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
  if (target_ == Target::kStandardStream) return {};
  PlatformHandle h = handle_;
  // A temporary stays held until the commit: another run that writes the
  // same name leaves a held temporary alone.
  if (target_ == Target::kTemporary && slot_ >= 0 && hold_ == kNoHandle && h != kNoHandle)
    if (int error = platform_duplicate(h, &hold_)) return problem(kCondOpenFailure, error);
  handle_ = kNoHandle;
  if (h != kNoHandle)
    if (int error = platform_close(h)) return problem(kCondCloseError, error);
  return {};
}

OutputProblem OutputFile::put_in_place() {
  if (slot_ < 0) return {};
  // The replaced file's permissions (and owner and group, as far as the
  // process may give them); its other names, if it has any, keep the old
  // contents, which the user is told.
  ReplacedFile old;
  bool replacing = platform_replaced_file(final_, &old) == 0 && old.exists && old.regular;
  if (replacing && hold_ != kNoHandle) (void)platform_take_access(hold_, old);
  if (int error = platform_rename(temp_, final_)) {
    char reason[300];
    platform_error_text(error, reason, sizeof reason);
    std::snprintf(note_, sizeof note_, "cannot rename %s to %s: %s", temp_, final_, reason);
    return {kCondWriteError, unit_, shown_, 0, note_};
  }
  commit_->pending().release(slot_);
  slot_ = -1;
  if (hold_ != kNoHandle) (void)platform_close(hold_);
  hold_ = kNoHandle;
  if (replacing && old.links > 1) {
    std::snprintf(note_, sizeof note_,
                  "warning: %s had %llu names (hard links); it is a new file now, and its other "
                  "names keep the earlier contents",
                  shown_, old.links);
    write_tagged_line(note_);
  }
  return {};
}

}  // namespace depthseries

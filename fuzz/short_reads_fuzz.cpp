// A profile (any bytes) read record by record through a disk file's channel
// whose reads give fewer bytes than asked for, in sizes the input chooses,
// against the same file read whole: the records, which of them had no line
// end and the end must be the same, and both the records of the bytes by
// the line rules. A short read says only that fewer bytes came.
//
// The input: one byte n (taken modulo 16), n bytes of read sizes, then the
// file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/memory_file.h"
#include "fuzz/piece_reads.h"
#include "fuzz/record_lines.h"
#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"

using namespace depthseries;

namespace {

constexpr int kFuzzUnit = 19;

struct Records {
  std::vector<std::string> text;
  std::vector<bool> unended;
  int end = kStatusEof;
};

// The records by the line rules, up to the end of the bytes or a line of
// Ctrl-Z alone.
Records split(const std::uint8_t* data, std::size_t size) {
  RecordLines lines = split_record_lines(data, size);
  Records r;
  r.text = std::move(lines.text);
  r.unended = std::move(lines.unended);
  return r;
}

MemoryFile file;

Records read_records() {
  open_channel(kFuzzUnit, file.path, std::strlen(file.path), "old");
  Records r;
  Channel* ch = begin_statement(kFuzzUnit);
  for (;;) {
    const char* text = nullptr;
    std::size_t length = 0;
    int status = read_record(ch, &text, &length);
    if (status != kStatusOk) {
      r.end = status;
      break;
    }
    r.text.emplace_back(text, length);
    r.unended.push_back(record_without_line_end(ch));
  }
  end_statement(ch);
  close_channel(kFuzzUnit);
  return r;
}

void same(const Records& a, const Records& b, const char* what) {
  FUZZ_CHECK(a.end == b.end, "%s: the end %d against %d", what, a.end, b.end);
  FUZZ_CHECK(a.text.size() == b.text.size(), "%s: %zu records against %zu", what, a.text.size(),
             b.text.size());
  for (std::size_t i = 0; i < a.text.size(); ++i) {
    FUZZ_CHECK(a.text[i] == b.text[i], "%s: record %zu differs", what, i + 1);
    FUZZ_CHECK(a.unended[i] == b.unended[i], "%s: record %zu's line end", what, i + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The channel's smallest buffer: inputs of a few kilobytes cross its end.
  set_channel_disk_buffer(kChannelBufferInitial);
  file.make("profile");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t count = data[0] % 16;
  if (count + 1 > size) count = size - 1;
  const std::uint8_t* sizes = data + 1;
  const std::uint8_t* bytes = sizes + count;
  std::size_t n = size - 1 - count;
  file.hold(bytes, n);

  Records want = split(bytes, n);
  piece_reads(nullptr, 0);
  Records whole = read_records();
  same(whole, want, "read whole");
  if (count == 0) return 0;
  piece_reads(sizes, count);
  Records pieces = read_records();
  piece_reads(nullptr, 0);
  same(pieces, whole, "read in pieces");
  return 0;
}

/*
 * Reads a compressed file as a stream of its decompressed bytes, with the decoder picked from a
 * table of four formats that pairs each format's signature and suffix with its codec, or with none
 * when the library is not in the build. decompress_open takes the bytes the caller already read
 * from the handle, usually the signature, as the first input, so they are never read twice.
 * decompress_read then refills the input buffer from the handle and passes it to the codec's step.
 * At the end of a stream, further bytes either start a next stream through restart or, for gzip
 * and bzip2, are zero padding skipped to the end. Faults found in the data are kept as text for
 * decompress_problem, with *error left at 0.
 */
#include "recordio/channel/decompress_stream.h"

#include <cstdlib>
#include <cstring>

#include "recordio/channel/codecs/codec.h"

namespace depthseries {

namespace {

// Compressed bytes read at once: as the plain channel reads.
constexpr std::size_t kCompressedRead = std::size_t{256} << 10;

// Only the first signature_length bytes of signature count, so the array of 6 fits the longest,
// xz.
struct Format {
  Compression kind;
  const char* name;
  const char* suffix;
  unsigned char signature[6];
  std::size_t signature_length;
  const Codec* codec;  // nullptr: not in this build
  // Zero bytes after a complete stream end the data, as the format's own
  // tool takes them (padding to a block size by a tape or a transfer).
  bool zero_padding;
};

// Every format is listed whether or not its library is built in, so detection by signature or
// suffix still names a format this build cannot read, and compression_built_in tells the two cases
// apart.
const Format kFormats[] = {
#ifdef DEPTHSERIES_HAVE_ZLIB
    {Compression::kGzip, "gzip", ".gz", {0x1f, 0x8b}, 2, &kGzipCodec, true},
#else
    {Compression::kGzip, "gzip", ".gz", {0x1f, 0x8b}, 2, nullptr, true},
#endif
#ifdef DEPTHSERIES_HAVE_LZMA
    {Compression::kXz, "xz", ".xz", {0xfd, '7', 'z', 'X', 'Z', 0x00}, 6, &kXzCodec, false},
#else
    {Compression::kXz, "xz", ".xz", {0xfd, '7', 'z', 'X', 'Z', 0x00}, 6, nullptr, false},
#endif
#ifdef DEPTHSERIES_HAVE_ZSTD
    {Compression::kZstd, "zstd", ".zst", {0x28, 0xb5, 0x2f, 0xfd}, 4, &kZstdCodec, false},
#else
    {Compression::kZstd, "zstd", ".zst", {0x28, 0xb5, 0x2f, 0xfd}, 4, nullptr, false},
#endif
#ifdef DEPTHSERIES_HAVE_BZIP2
    {Compression::kBzip2, "bzip2", ".bz2", {'B', 'Z', 'h'}, 3, &kBzip2Codec, true},
#else
    {Compression::kBzip2, "bzip2", ".bz2", {'B', 'Z', 'h'}, 3, nullptr, true},
#endif
};

// kNone is in no entry, so it gives nullptr, which compression_name turns into "plain".
const Format* format_of(Compression c) {
  for (const Format& f : kFormats)
    if (f.kind == c) return &f;
  return nullptr;
}

}  // namespace

// input holds kCompressedRead bytes, with [next, end) the part not yet passed to the codec;
// input_done is set once a platform read returns 0.
struct DecompressStream {
  const Format* format;
  void* state;
  PlatformHandle handle;
  unsigned char* input;
  const unsigned char* next;
  const unsigned char* end;
  bool input_done;
  bool stream_ended;
  bool in_padding;  // zero bytes after the last stream, up to the end
  const char* problem;
};

// A head shorter than a signature cannot match it: two bytes 'B','Z' miss bzip2, which needs
// three.
Compression compression_by_signature(const unsigned char* head, std::size_t n) {
  for (const Format& f : kFormats)
    if (n >= f.signature_length && std::memcmp(head, f.signature, f.signature_length) == 0)
      return f.kind;
  return Compression::kNone;
}

// n > s needs at least one character before the suffix, so ".gz" alone gives kNone; strcmp is
// case-sensitive, so "LOG.GZ" gives kNone. For "log.gz", n = 6 and s = 3, so ".gz" is compared at
// name + 3.
Compression compression_by_suffix(const char* name) {
  std::size_t n = std::strlen(name);
  for (const Format& f : kFormats) {
    std::size_t s = std::strlen(f.suffix);
    if (n > s && std::strcmp(name + n - s, f.suffix) == 0) return f.kind;
  }
  return Compression::kNone;
}

const char* compression_name(Compression c) {
  const Format* f = format_of(c);
  return f != nullptr ? f->name : "plain";
}

bool compression_built_in(Compression c) {
  const Format* f = format_of(c);
  return f != nullptr && f->codec != nullptr;
}

// head is copied into the input buffer, so n may be no larger than kCompressedRead. The codec
// starts only after the buffer is allocated. The handle is not closed by decompress_close.
DecompressStream* decompress_open(Compression c, PlatformHandle h, const void* head,
                                  std::size_t n) {
  const Format* f = format_of(c);
  if (f == nullptr || f->codec == nullptr || n > kCompressedRead) return nullptr;
  auto* s = static_cast<DecompressStream*>(std::calloc(1, sizeof(DecompressStream)));
  if (s == nullptr) return nullptr;
  s->input = static_cast<unsigned char*>(std::malloc(kCompressedRead));
  s->state = s->input != nullptr ? f->codec->begin() : nullptr;
  if (s->state == nullptr) {
    std::free(s->input);
    std::free(s);
    return nullptr;
  }
  s->format = f;
  s->handle = h;
  std::memcpy(s->input, head, n);
  s->next = s->input;
  s->end = s->input + n;
  return s;
}

// Loops until a step yields at least one byte, so the count may be far below n; n == 0 skips the
// loop and returns 0.
long decompress_read(DecompressStream* s, void* buf, std::size_t n, int* error) {
  unsigned char* first = static_cast<unsigned char*>(buf);
  unsigned char* out = first;
  unsigned char* out_end = first + n;
  const Codec* codec = s->format->codec;
  while (out == first && n > 0) {
    // The buffer is refilled only once all of it has been passed to the codec.
    if (s->next == s->end && !s->input_done) {
      long got = platform_read(s->handle, s->input, kCompressedRead, error);
      if (got < 0) return -1;
      s->input_done = got == 0;
      s->next = s->input;
      s->end = s->input + got;
    }
    // Past the padding only zero bytes may come, up to the end of the file.
    if (s->in_padding) {
      while (s->next != s->end && *s->next == 0) ++s->next;
      if (s->next == s->end) {
        if (s->input_done) return 0;
        continue;
      }
      s->problem = "other bytes after the zero padding at the end";
      *error = 0;
      return -1;
    }
    if (s->stream_ended) {
      if (s->next == s->end) {
        if (s->input_done) return 0;
        continue;
      }
      // Only gzip and bzip2 allow padding; for xz and zstd a zero byte goes to restart and then
      // the codec judges it.
      if (s->format->zero_padding && *s->next == 0) {
        s->in_padding = true;
        continue;
      }
      // More bytes after a complete stream: the next stream of a file made
      // by concatenation, as the format's own tool reads it.
      if (!codec->restart(s->state)) {
        s->problem = "out of memory";
        *error = 0;
        return -1;
      }
      s->stream_ended = false;
    }
    const char* why = nullptr;
    CodecStep r = codec->step(s->state, &s->next, s->end, &out, out_end, &why);
    if (r == CodecStep::kDamaged) {
      s->problem = why;
      *error = 0;
      return -1;
    }
    if (r == CodecStep::kStreamEnd) {
      s->stream_ended = true;
    } else if (out == first && s->next == s->end && s->input_done) {
      s->problem = "the compressed data end early (is the file cut off?)";
      *error = 0;
      return -1;
    }
  }
  return static_cast<long>(out - first);
}

// The fallback applies when no reason was kept, such as after a failed platform read.
const char* decompress_problem(const DecompressStream* s) {
  return s->problem != nullptr ? s->problem : "cannot decompress";
}

void decompress_refuse(DecompressStream* s, const char* why) { s->problem = why; }

Compression decompress_kind(const DecompressStream* s) { return s->format->kind; }

// Accepts nullptr, so a channel without a decoder can pass its field unchecked.
void decompress_close(DecompressStream* s) {
  if (s == nullptr) return;
  s->format->codec->end(s->state);
  std::free(s->input);
  std::free(s);
}

}  // namespace depthseries

// A decompressing byte stream under a channel: the channel refills its buffer
// from here instead of from the platform, so a compressed file is read in the
// same one pass as a plain one. It knows compressed formats, never what the
// decompressed bytes hold.
#pragma once

#include <cstddef>

#include "recordio/platform/platform.h"

namespace depthseries {

enum class Compression { kNone, kGzip, kXz, kZstd, kBzip2 };

// The format whose signature starts head (kNone for any other bytes).
Compression compression_by_signature(const unsigned char* head, std::size_t n);
// The format a file name's suffix names (.gz, .xz, .zst, .bz2), or kNone.
Compression compression_by_suffix(const char* name);
// "gzip", "xz", "zstd", "bzip2".
const char* compression_name(Compression c);
// Whether this build holds the library that reads c.
bool compression_built_in(Compression c);

// Opaque; made by decompress_open, ended by decompress_close.
struct DecompressStream;

// A stream of the bytes of h decompressed as c; head holds the n bytes of h
// already read (its signature). nullptr when no memory or no library.
DecompressStream* decompress_open(Compression c, PlatformHandle h, const void* head, std::size_t n);
// At most n decompressed bytes into buf: the count, 0 at the end of the
// data, or -1 with *error a platform error (0 when the data themselves are
// damaged: decompress_problem says how).
long decompress_read(DecompressStream* s, void* buf, std::size_t n, int* error);
// What is wrong with the data after a read of -1 with no platform error.
const char* decompress_problem(const DecompressStream* s);
// Marks the data wrong for a reason the caller found in them (why: a text
// that lives as long as the stream), as a damaged stream is.
void decompress_refuse(DecompressStream* s, const char* why);
Compression decompress_kind(const DecompressStream* s);
void decompress_close(DecompressStream* s);

}  // namespace depthseries

// The fake's calls in front of the real POSIX platform. The real file is
// compiled for this library with those three functions renamed (real_...),
// so every call of the channel and ending layers reaches this file first.
#include "tests/support/platform_fake.h"

#include <cstddef>
#include <cstdint>

#include "recordio/platform/platform.h"

namespace depthseries {

OpenOutcome real_platform_open(const char* path, bool create, PlatformHandle* out, bool* read_only,
                               OpenUse use);
int real_platform_seek_start(PlatformHandle h);
int real_platform_close(PlatformHandle h);
long real_platform_read(PlatformHandle h, void* buf, std::size_t n, int* error);

namespace {

// Refusals waiting for their call (0: none). Tests set them on the thread
// that makes the call.
OpenOutcome open_refusal_due{0, false};
int seek_start_refusal_due = 0;
int close_refusal_due = 0;
// Short reads: on while pieces is set, their sizes from a small generator.
bool pieces = false;
std::uint64_t piece_state = 0;

std::size_t next_piece(std::size_t n) {
  piece_state = piece_state * 6364136223846793005ull + 1442695040888963407ull;
  auto r = static_cast<std::size_t>(piece_state >> 33);
  // Mostly a few bytes (less than a line), sometimes up to a few lines, now
  // and then everything asked for.
  std::size_t most = (r & 7) == 0 ? n : (r & 7) < 5 ? 16 : 400;
  if (most > n) most = n;
  return 1 + (r >> 3) % most;
}

int take(int* due) {
  int error = *due;
  *due = 0;
  return error;
}

}  // namespace

namespace fake {

void refuse_next_open(int error, bool held_back) { open_refusal_due = {error, held_back}; }
void refuse_next_seek_start(int error) { seek_start_refusal_due = error; }
void refuse_next_close(int error) { close_refusal_due = error; }
void short_reads(unsigned seed) {
  pieces = true;
  piece_state = seed;
}
void whole_reads() { pieces = false; }

}  // namespace fake

OpenOutcome platform_open(const char* path, bool create, PlatformHandle* out, bool* read_only,
                          OpenUse use) {
  if (open_refusal_due.error != 0) {
    OpenOutcome refused = open_refusal_due;
    open_refusal_due = {0, false};
    *out = kNoHandle;
    *read_only = false;
    return refused;
  }
  return real_platform_open(path, create, out, read_only, use);
}

int platform_seek_start(PlatformHandle h) {
  if (int error = take(&seek_start_refusal_due)) return error;
  return real_platform_seek_start(h);
}

long platform_read(PlatformHandle h, void* buf, std::size_t n, int* error) {
  if (pieces && n > 1) n = next_piece(n);
  return real_platform_read(h, buf, n, error);
}

int platform_close(PlatformHandle h) {
  int error = real_platform_close(h);
  if (int refused = take(&close_refusal_due)) return refused;
  return error;
}

}  // namespace depthseries

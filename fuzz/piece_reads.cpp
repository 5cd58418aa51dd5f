/*
 * Cuts each platform read to the next size of the schedule set by piece_reads, cycling through it,
 * then passes the smaller request to the real read; an empty schedule leaves requests whole.
 */
#include "fuzz/piece_reads.h"

#include "recordio/platform/platform.h"

namespace {

const std::uint8_t* schedule = nullptr;
std::size_t schedule_length = 0;
std::size_t next_read = 0;

}  // namespace

void piece_reads(const std::uint8_t* sizes, std::size_t count) {
  schedule = sizes;
  schedule_length = count;
  next_read = 0;
}

namespace depthseries {

long real_platform_read(PlatformHandle h, void* buf, std::size_t n, int* error);

long platform_read(PlatformHandle h, void* buf, std::size_t n, int* error) {
  if (schedule_length > 0) {
    std::uint8_t s = schedule[next_read++ % schedule_length];
    // A size s allows s+1 bytes, so never zero; 255 keeps n.
    if (s != 255 && n > std::size_t{s} + 1) n = std::size_t{s} + 1;
  }
  return real_platform_read(h, buf, n, error);
}

}  // namespace depthseries

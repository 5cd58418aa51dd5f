// The platform's reads in pieces, for the short_reads target: the real POSIX
// platform is compiled for it with platform_read renamed (real_platform_read),
// and piece_reads.cpp puts its own in front, which asks the system for the
// sizes of a schedule in turn instead of what the caller asked for.
#pragma once

#include <cstddef>
#include <cstdint>

// From now on read i asks for at most 1 + sizes[i % count] bytes (a size of
// 255: all that was asked for). count 0: whole reads again.
void piece_reads(const std::uint8_t* sizes, std::size_t count);

// A link-time stand-in for the platform, for tests of the conditions that the
// real system will not produce on demand (an open answering "exists", a
// refused rewind, a refused close, a read that gives fewer bytes than it
// could).
//
// A test program built with the library platform_fake gets the real POSIX
// platform with four calls put in front: platform_open, platform_seek_start,
// platform_close and platform_read. Each does what the real one does unless a refusal was
// set for it, in which case its next call gives that refusal, once. A refused
// close still releases the descriptor, as the systems that report close
// errors do. Every other platform call is the real one.
#pragma once

namespace depthseries::fake {

// The next platform_open gives `error` (the system's code) without opening
// anything; `held_back` as for a file found but not held as asked.
void refuse_next_open(int error, bool held_back = false);
// The next platform_seek_start gives `error` and moves nothing.
void refuse_next_seek_start(int error);
// The next platform_close closes the handle and then reports `error`.
void refuse_next_close(int error);
// From now on every platform_read asks the system for a random count of 1 to
// the n asked for (mostly small, now and then all), drawn from `seed`: a
// stream that delivers its bytes in pieces, as a pipe or a network file
// system may. whole_reads() ends it.
void short_reads(unsigned seed);
void whole_reads();

}  // namespace depthseries::fake

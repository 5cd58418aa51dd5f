// A link-time stand-in for the platform, for tests of the conditions that the
// real system will not produce on demand (an open answering "exists", a
// refused rewind, a refused close).
//
// A test program built with the library platform_fake gets the real POSIX
// platform with three calls put in front: platform_open, platform_seek_start
// and platform_close. Each does what the real one does unless a refusal was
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

}  // namespace depthseries::fake

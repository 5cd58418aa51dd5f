// A refused platform_open in the terms of the record I/O layer.
#pragma once

#include "recordio/platform/platform.h"

namespace depthseries {

// The condition of an open's outcome (kCondOk when it connected) and the
// platform error to show with it: only the catch-all, open failure, carries
// one; the other conditions speak for themselves.
struct OpenRefusal {
  int condition;
  int error;
};
OpenRefusal open_refusal(OpenOutcome outcome);

}  // namespace depthseries

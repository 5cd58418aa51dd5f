// The walk of a record layout over an output list, apart from any channel:
// the records it makes go to a sink, so the walk can be driven on its own.
#pragma once

#include <cstddef>

#include "recordio/common/layout.h"
#include "recordio/output/output.h"

namespace depthseries {

// Where a walk's records go. Each call returns 0 or a condition number,
// which stops the walk.
struct RecordSink {
  void* context;
  // Puts n bytes at 1-based `column` of the current record.
  int (*put)(void* context, std::size_t column, const char* bytes, std::size_t n);
  // The current record ends without its line end.
  void (*hold)(void* context);
  // Ends the current record and starts a blank one.
  int (*end_record)(void* context);
};

// Walks `layout` over `values`. Returns 0, or the condition that stopped it:
// one of the sink's, 60 (the layout would go round without taking a value)
// or 61 (a value of a kind its field does not take).
int walk_layout(const RecordLayout& layout, const OutValue* values, int count,
                const RecordSink& sink);

}  // namespace depthseries

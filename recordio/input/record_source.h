// Where a read takes its records from: a channel (record after record) or an
// internal record (one record, then end of file). The field editing and the
// free-form grammar work on this alone, so they read the same either way.
#pragma once

#include <cstddef>

namespace depthseries {

struct Channel;

struct RecordSource {
  // The next record: 0 with *text and *length set, kStatusEof, or a condition.
  int (*next)(void* context, const char** text, std::size_t* length);
  void* context;
  bool single;  // an internal record: there is never a further record
};

struct InternalRecord {
  const char* text;
  std::size_t length;
  bool taken;
};

// A source over an internal record; `record` must outlive the source.
RecordSource internal_source(InternalRecord* record);
// A source over a channel that a statement holds.
RecordSource channel_source(Channel* ch);

}  // namespace depthseries

// The two kinds of record source.
#include "recordio/input/record_source.h"

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"

namespace depthseries {

namespace {

// The taken flag makes an internal record yield its text once; every later call gives kStatusEof
// until internal_source clears the flag again.
int internal_next(void* context, const char** text, std::size_t* length) {
  InternalRecord* r = static_cast<InternalRecord*>(context);
  if (r->taken) return kStatusEof;
  r->taken = true;
  *text = r->text;
  *length = r->length;
  return kStatusOk;
}

int channel_next(void* context, const char** text, std::size_t* length) {
  return read_record(static_cast<Channel*>(context), text, length);
}

}  // namespace

RecordSource internal_source(InternalRecord* record) {
  // Clearing taken here lets the same record be read again by a fresh source.
  record->taken = false;
  return RecordSource{internal_next, record, true};
}

RecordSource channel_source(Channel* ch) { return RecordSource{channel_next, ch, false}; }

}  // namespace depthseries

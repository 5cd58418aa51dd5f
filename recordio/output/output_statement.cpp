// Formatted and free-form output statements: a layout walk bound to a
// channel's record area.
#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/output/layout_walk.h"
#include "recordio/output/output.h"

namespace depthseries {

namespace {

int channel_put(void* context, std::size_t column, const char* bytes, std::size_t n) {
  return record_put(static_cast<Channel*>(context), column, bytes, n);
}

void channel_hold(void* context) { hold_line_end(static_cast<Channel*>(context)); }

int channel_end_record(void* context) { return write_record(static_cast<Channel*>(context)); }

// Both statements start here, so each checks that the channel takes writing before its first put.
Channel* begin_output(int unit) {
  Channel* ch = begin_statement(unit);
  // Refused before a single byte is written.
  if (channel_read_only(ch)) fail_statement(ch, kCondWriteReadonly);
  return ch;
}

}  // namespace

void write_formatted(int unit, const RecordLayout& layout, const OutValue* values, int count) {
  Channel* ch = begin_output(unit);
  // The callbacks forward to the channel's record area, so walk_layout fills the channel's
  // records; a nonzero condition from it goes to fail_statement.
  RecordSink sink{ch, channel_put, channel_hold, channel_end_record};
  if (int c = walk_layout(layout, values, count, sink)) fail_statement(ch, c);
  end_statement(ch);
}

void write_free_form(int unit, const char* text, int length) {
  Channel* ch = begin_output(unit);
  // A blank goes at column 1 and the text from column 2; an empty text still gives a one-blank
  // record.
  int c = record_put(ch, 1, " ", 1);
  if (c == 0 && length > 0) c = record_put(ch, 2, text, static_cast<std::size_t>(length));
  // The first nonzero condition skips the later steps.
  if (c == 0) c = write_record(ch);
  if (c != 0) fail_statement(ch, c);
  end_statement(ch);
}

}  // namespace depthseries

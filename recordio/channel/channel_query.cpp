// What the other layers may know of a channel without seeing its state.
#include "recordio/channel/channel_table.h"

namespace depthseries {

namespace {

// Asks the platform about a connected unit's stream, under a statement's hold
// so that an end of the run cannot close the stream meanwhile. An unconnected
// unit gives -1 and is not preconnected.
long long ask_stream(int unit, long long (*question)(PlatformHandle)) {
  if (find_channel_slot(unit) < 0) return -1;
  Channel* ch = begin_statement(unit);
  long long answer = question(ch->stream);
  end_statement(ch);
  return answer;
}

}  // namespace

bool channel_read_only(const Channel* ch) { return ch->read_only; }

void hold_line_end(Channel* ch) { ch->hold_line_end = true; }

long long channel_file_size(int unit) { return ask_stream(unit, platform_file_size); }

long long channel_position(int unit) { return ask_stream(unit, platform_position); }

}  // namespace depthseries

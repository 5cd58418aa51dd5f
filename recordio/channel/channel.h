// Text channels: units connected to the console or to files, read and written
// one record (line) at a time.
#pragma once

#include <cstddef>

#include "recordio/channel/decompress_stream.h"
#include "recordio/platform/platform.h"

namespace depthseries {

constexpr std::size_t kChannelBufferInitial = 8192;
// A line longer than this cannot be held: condition 22.
constexpr std::size_t kChannelBufferMax = std::size_t{64} << 20;
constexpr std::size_t kChannelNameMax = 256;
// The buffer, and so the read size, of a disk file connected by name (not
// standard input): tuning only, the records read are the same at any size.
constexpr std::size_t kChannelDiskBuffer = std::size_t{256} << 10;

// Sets that size for the channels connected from now on (at least
// kChannelBufferInitial): the fuzz harness makes it small, so that small
// inputs cross the buffer's end.
void set_channel_disk_buffer(std::size_t bytes);

// A connected unit's state; its fields are the channel layer's own
// (channel_state.h): other layers ask through the functions below.
struct Channel;

// A channel's name, copied while a statement holds the channel: an end of the
// run on another thread may close the channel as soon as it is released.
struct ChannelName {
  char text[kChannelNameMax + 1];
};
ChannelName channel_name(const Channel* ch);

// Ends the run with `condition` on `unit`, its channel's name as the insert;
// with a note, an explanatory line comes before the diagnostic.
[[noreturn]] void raise_on_unit(int unit, int condition, const char* note);

// raise_on_unit for the channel a statement holds: releases it first.
[[noreturn]] void raise_on_channel(Channel* ch, int condition, const char* note);

// Starts a statement on `unit`: looks the unit up (connecting console input or
// output, or preconnecting 5 and 6, at first use) and holds it. A held channel
// gives condition 40 and ends the run.
Channel* begin_statement(int unit);
// The same for a unit met statement after statement: *slot (-1 at first)
// keeps where the unit was last found, so the table is searched only when
// the unit has moved.
Channel* begin_statement_at(int unit, int* slot);
// Ends the statement: clears hold_line_end, releases the channel.
void end_statement(Channel* ch);

// Whether the statement's channel was connected read-only (writing to it is
// condition 47).
bool channel_read_only(const Channel* ch);
// The statement's current record goes out without its line end (a "$" item).
void hold_line_end(Channel* ch);

// Size of the file on a connected unit, and the system's position in it
// (the read-ahead included); -1 when the unit is not connected or the stream
// has no size or position.
long long channel_file_size(int unit);
long long channel_position(int unit);

// The failure of a statement that does not capture its status: releases the
// channel and ends the run with the condition's diagnostic (and the channel's
// platform error for the conditions that carry one).
[[noreturn]] void fail_statement(Channel* ch, int condition);

// Connects `unit` to the named file (name blank-padded, `length` characters).
// status "old" or "unknown" (any case). `use` says how the unit is used: a
// pipe or FIFO by name is opened in that one direction, and a file only ever
// read may be read by others at the same time (OpenUse::kSharedInput).
// Failure ends the run.
void open_channel(int unit, const char* name, std::size_t length, const char* status,
                  OpenUse use = OpenUse::kReadWrite);

// Reads the next record. Returns 0 with *text/*length set, kStatusEof, or a
// condition number (ch->last_error set). Never ends the run itself.
int read_record(Channel* ch, const char** text, std::size_t* length);
// read_record for a statement that reads many records under one hold: an
// end of the run under way parks it between two records, as it would park
// a statement begun there.
int read_held_record(Channel* ch, const char** text, std::size_t* length);
// Whether the record read_record just gave had no line end: the last line
// of a file that does not end in one.
bool record_without_line_end(const Channel* ch);

// Output record area of the statement's current record.
// Puts bytes at 1-based `column`, growing the area (0 or condition 66).
int record_put(Channel* ch, std::size_t column, const char* bytes, std::size_t n);
// Writes the current record (1..record_length) with CR LF, or without when
// hold_line_end is set; starts a blank record. 0 or a condition (38, 47).
int write_record(Channel* ch);
// One whole record made by the caller, ending in CR LF: the same
// bytes, writes and conditions as record_put of the record's columns at
// column 1 followed by write_record.
int write_whole_record(Channel* ch, const char* bytes, std::size_t n);

// From now on the records of `unit` (a disk file of our own; any other unit
// is left as it is) are gathered in memory and written in large pieces,
// whole records only. Every end of the run writes what is gathered before it
// closes the file, as a close does; a process killed without a chance to end
// loses what was gathered. Failure to find memory leaves one write a record.
void gather_records(int unit);

// Looks at the first bytes of `unit` (just connected, nothing read yet): a
// file that starts with a compressed format's signature is read decompressed
// from now on, in the same pass. Returns the format found; kNone and a format
// this build cannot read (compression_built_in) leave the bytes to be read as
// they are. Ends the run with 39 when the file cannot be read.
Compression read_decompressed(int unit);

// The same for a channel a statement holds; released by the caller.
Compression read_decompressed_on(Channel* ch);

// A channel owned by its caller, outside the unit table, so that any number
// of readers run on any threads, each channel used by one thread at a time:
// a disk file (or a pipe) by path, read only, shared with other readers.
// `unit` is only the number its diagnostics show. A refused open fails as
// open_channel's does (in library mode: thrown, the channel freed first).
Channel* open_own_channel(int unit, const char* path);
// Holds the channel for a statement (a held one: condition 40); released by
// end_statement. The end of the run never closes it: its owner does.
Channel* begin_own_statement(Channel* ch);
// Closes the stream and frees everything (nullptr: nothing to do).
void close_own_channel(Channel* ch);
// The byte offset in the file of the next record; -1 for a compressed file
// or a stream without a position.
long long own_channel_offset(const Channel* ch);

void rewind_channel(int unit);
void close_channel(int unit);
// Closes every connected channel not held by a statement. Runs its body at
// most once per run; returns false if it had already run or was under way.
bool close_all_channels();
// The same for an end on another thread than the statements' (a console
// event): a channel held by a statement on a disk file is closed once that
// statement has ended (waiting a few seconds at most); one held by a console
// or device statement is passed over.
bool close_all_channels_after_statements();

}  // namespace depthseries

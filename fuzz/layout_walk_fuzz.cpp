// The walk of record layouts over output lists, both made from the input:
// items of every kind, groups one and two levels deep, one-item repeats,
// literals, skips, / and $, and values of every kind (mismatches included).
// The records that reach the sink are compared with a second walk written
// here in another shape (recursive over groups), status and bytes alike.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "recordio/common/conditions.h"
#include "recordio/output/layout_walk.h"
#include "recordio/output/output.h"

using namespace depthseries;

namespace {

// Output beyond this ends a walk with condition 66, as a record area that
// cannot grow would.
constexpr std::size_t OUTPUT_CAP = 1 << 16;

// One finished record as the sink keeps it, with its bytes and whether a $ was given before it
// ended; equality compares both, so a lost hold shows as a mismatch.
struct Record {
  std::string text;
  bool held;
  bool operator==(const Record& o) const { return text == o.text && held == o.held; }
};

// Each walk gets its own Sink so the two outputs can be compared record by record; total counts
// every byte put over the whole walk, not only the current record.
struct Sink {
  std::vector<Record> records;
  std::string current;
  bool held = false;
  std::size_t total = 0;

  // Column is 1-based: the record first grows with blanks to column-1+n, then the bytes overwrite
  // that span, so a skip of 3 before "SM" on an empty record gives "   SM".
  int put(std::size_t column, const char* bytes, std::size_t n) {
    total += n;
    // The count is raised before the check, so the put that crosses OUTPUT_CAP fails whole and
    // writes nothing.
    if (total > OUTPUT_CAP) return kCondRecordOverflow;
    std::size_t end = column - 1 + n;
    if (current.size() < end) current.resize(end, ' ');
    current.replace(column - 1, n, bytes, n);
    return 0;
  }
  // Pushes the record with its hold flag, then starts a blank record with the flag cleared, so a $
  // applies only to the record it was given in; past 4096 records it fails, the record still kept.
  int end_record() {
    records.push_back(Record{current, held});
    current.clear();
    held = false;
    return records.size() > 4096 ? kCondRecordOverflow : 0;
  }
};

// The C-style callbacks the library walk reaches through RecordSink, with the Sink as context.
int sink_put(void* c, std::size_t column, const char* bytes, std::size_t n) {
  return static_cast<Sink*>(c)->put(column, bytes, n);
}
// Only marks the flag; it reaches a Record at end_record.
void sink_hold(void* c) { static_cast<Sink*>(c)->held = true; }
int sink_end(void* c) { return static_cast<Sink*>(c)->end_record(); }

// Past the end every byte reads as 0, so a short input still builds a whole layout and value list.
struct Bytes {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t next() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

// Builds a layout from the bytes. `notation` holds the literal texts.
struct Builder {
  // open_stack holds the index of each unclosed group open; depth stops at 2.
  RecordLayout L{};
  int open_stack[4];
  int depth = 0;
  bool add(EditItem it) {
    if (L.count >= kLayoutMaxItems) return false;
    L.items[L.count++] = it;
    return true;
  }
};

void build(Bytes& b, const std::string& notation, RecordLayout* out) {
  Builder B;
  B.L.notation = notation.c_str();
  int items = b.next() % 24;
  // The loop stops while four slots are free: one step adds at most three items and the closing
  // loop below at most two, so count stays within kLayoutMaxItems and add never refuses.
  for (int k = 0; k < items && B.L.count < kLayoutMaxItems - 4; ++k) {
    std::uint8_t op = b.next();
    std::uint8_t arg = b.next();
    auto w = static_cast<std::int16_t>(1 + arg % 40);
    // The EditItem fields in order are kind, width, digits, count, text and match, as the Walk
    // below reads them.
    switch (op % 12) {
      case 0:
        B.add({EditKind::kInteger, w, 0, 0, 0, 0});
        B.L.has_data_item = true;
        break;
      case 1:
        B.add({EditKind::kFixed, w, static_cast<std::int16_t>(arg % 7), 0, 0, 0});
        B.L.has_data_item = true;
        break;
      case 2:
        B.add({EditKind::kExponent, w, static_cast<std::int16_t>(1 + arg % 6), 0, 0, 0});
        B.L.has_data_item = true;
        break;
      case 3:
        B.add({EditKind::kTextWidth, w, 0, 0, 0, 0});
        B.L.has_data_item = true;
        break;
      case 4:
        B.add({EditKind::kText, 0, 0, 0, 0, 0});
        B.L.has_data_item = true;
        break;
      case 5:
        B.add({EditKind::kSkip, 0, 0, static_cast<std::int16_t>(1 + arg % 50), 0, 0});
        break;
      case 6: {
        // A literal: a piece of the notation.
        int start = arg % static_cast<int>(notation.size());
        int len = 1 + b.next() % 12;
        if (start + len > static_cast<int>(notation.size()))
          len = static_cast<int>(notation.size()) - start;
        B.add({EditKind::kLiteral, static_cast<std::int16_t>(len), 0, 0,
               static_cast<std::int16_t>(start), 0});
        break;
      }
      case 7:
        B.add({EditKind::kNewRecord, 0, 0, 0, 0, 0});
        break;
      case 8:
        B.add({EditKind::kHold, 0, 0, 0, 0, 0});
        break;
      case 9:
        if (B.depth < 2) {
          B.open_stack[B.depth++] = B.L.count;
          B.add({EditKind::kGroupOpen, 0, 0, static_cast<std::int16_t>(1 + arg % 5), 0, 0});
        }
        break;
      case 10:
        if (B.depth > 0) {
          int open = B.open_stack[--B.depth];
          B.add({EditKind::kGroupClose, 0, 0, 0, 0, static_cast<std::int16_t>(open)});
          // The open's match points at its close and the close's at its open, so both walks can
          // jump over a group.
          B.L.items[open].match = static_cast<std::int16_t>(B.L.count - 1);
        }
        break;
      default: {
        // A repeat count on one data item: kI5, a group that is no resume point.
        int open = B.L.count;
        // Open, item and close are added together, so match is known at once (open+2); digits 1
        // marks the group as no resume point, and its count is 2 to 5.
        B.add({EditKind::kGroupOpen, 0, 1, static_cast<std::int16_t>(2 + arg % 4), 0,
               static_cast<std::int16_t>(open + 2)});
        B.add({EditKind::kInteger, w, 0, 0, 0, 0});
        B.add({EditKind::kGroupClose, 0, 0, 0, 0, static_cast<std::int16_t>(open)});
        B.L.has_data_item = true;
        break;
      }
    }
  }
  // Groups still open are closed innermost first, so every open gets a match.
  while (B.depth > 0) {
    int open = B.open_stack[--B.depth];
    B.add({EditKind::kGroupClose, 0, 0, 0, 0, static_cast<std::int16_t>(open)});
    B.L.items[open].match = static_cast<std::int16_t>(B.L.count - 1);
  }
  *out = B.L;
}

// The second walk: items in order, a group's passes by recursion, the resume
// point at the last group opened at the outermost level.
struct Walk {
  const RecordLayout& L;
  const OutValue* values;
  int count;
  Sink& sink;
  // next indexes values, column is 1-based, resume is the item a new pass starts from, and took
  // says whether the current pass consumed a value.
  int next = 0;
  std::size_t column = 1;
  int resume = 0;
  bool took = false;
  char field[64];

  // OUT_OF_VALUES unwinds every level like a condition, but all() treats it as the normal end of
  // the list.
  enum { GO_ON = 0, OUT_OF_VALUES = -100 };

  // Performs items [from, to); GO_ON, OUT_OF_VALUES or a condition.
  int run(int from, int to, int level) {
    for (int i = from; i < to; ++i) {
      const EditItem& it = L.items[i];
      int c = GO_ON;
      switch (it.kind) {
        case EditKind::kGroupOpen:
          // Only an outermost group that is no one-item repeat becomes the resume point, and a
          // later one overrides an earlier one.
          if (level == 0 && it.digits == 0) resume = i;
          // Passes stop at the first result other than GO_ON; then i jumps to the close so the
          // loop goes on after it, and a group of count 3 around a literal puts it three times.
          for (int pass = 0; pass < it.count && c == GO_ON; ++pass)
            c = run(i + 1, it.match, level + 1);
          i = it.match;
          break;
        case EditKind::kGroupClose:
          break;
        case EditKind::kLiteral:
          c = sink.put(column, L.notation + it.text, static_cast<std::size_t>(it.width));
          column += static_cast<std::size_t>(it.width);
          break;
        // A skip only moves the column: the gap becomes blanks only if something is written past
        // it, so a trailing skip adds nothing.
        case EditKind::kSkip:
          column += static_cast<std::size_t>(it.count);
          break;
        case EditKind::kNewRecord:
          c = sink.end_record();
          column = 1;
          break;
        case EditKind::kHold:
          sink.held = true;
          break;
        default:
          c = data_item(it);
          break;
      }
      if (c != GO_ON) return c;
    }
    return GO_ON;
  }

  // A mismatched kind fails with kCondTypeMismatch without consuming the value; A writes the
  // value's own bytes and length, so an empty text writes nothing yet still consumes the value and
  // sets took.
  int data_item(const EditItem& it) {
    if (next >= count) return OUT_OF_VALUES;
    const OutValue& v = values[next];
    bool fits = it.kind == EditKind::kInteger ? v.kind == ValueKind::kInteger
                : (it.kind == EditKind::kFixed || it.kind == EditKind::kExponent)
                    ? v.kind == ValueKind::kReal
                    : v.kind == ValueKind::kText;
    if (!fits) return kCondTypeMismatch;
    const char* bytes = field;
    int w = it.width;
    if (it.kind == EditKind::kInteger) edit_integer(v.integer, w, field);
    if (it.kind == EditKind::kFixed) edit_fixed(v.real, w, it.digits, field);
    if (it.kind == EditKind::kExponent) edit_exponent(v.real, w, it.digits, field);
    if (it.kind == EditKind::kTextWidth) edit_text(v.text, v.length, w, field);
    if (it.kind == EditKind::kText) {
      bytes = v.text;
      w = v.length;
    }
    if (w > 0) {
      if (int c = sink.put(column, bytes, static_cast<std::size_t>(w))) return c;
      column += static_cast<std::size_t>(w);
    }
    ++next;
    took = true;
    return GO_ON;
  }

  // Values left after a full pass start a new record from resume, but a pass that took none ends
  // with kCondFormatLoop; with (I10) and three integers, three passes end three records.
  int all() {
    int from = 0;
    for (;;) {
      int c = run(from, L.count, 0);
      if (c == OUT_OF_VALUES) break;
      if (c != GO_ON) return c;
      if (next >= count) break;
      if (!took) return kCondFormatLoop;
      if (int e = sink.end_record()) return e;
      column = 1;
      took = false;
      from = resume;
    }
    return sink.end_record();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes b{data, size};
  // build keeps notation's c_str in the layout, so this string must outlive both walks.
  std::string notation = "(\"freq_id: \",I10,\" Year   JD\",\"m      K\",3X,A2)";
  RecordLayout layout;
  build(b, notation, &layout);

  // The values: kinds and contents from the bytes.
  static const char* const texts[] = {"SM", "F", "", "a longer text value", " "};
  std::vector<OutValue> values;
  // Up to 39 values; each uses a kind byte and three more for the number, and a text is picked by
  // kind / 3 % 5.
  int count = b.next() % 40;
  for (int k = 0; k < count; ++k) {
    std::uint8_t kind = b.next();
    std::int32_t i = static_cast<std::int32_t>(b.next() << 24 | b.next() << 8 | b.next());
    switch (kind % 3) {
      case 0:
        values.push_back(out_integer(i));
        break;
      case 1:
        // Dividing by 4096 gives reals with up to 12 fraction bits.
        values.push_back(out_real(static_cast<double>(i) / 4096.0));
        break;
      default: {
        const char* t = texts[kind / 3 % 5];
        values.push_back(out_text(t, static_cast<int>(std::strlen(t))));
      }
    }
  }

  Sink real, again;
  RecordSink sink{&real, sink_put, sink_hold, sink_end};
  int status = walk_layout(layout, values.data(), count, sink);
  // The second walk starts like the library's: first value, column 1, resume 0, nothing taken.
  Walk w{layout, values.data(), count, again, 0, 1, 0, false, {}};
  int want = w.all();
  FUZZ_CHECK(status == want, "walk gave %d, expected %d", status, want);
  FUZZ_CHECK(real.records.size() == again.records.size(), "%zu records, expected %zu",
             real.records.size(), again.records.size());
  for (std::size_t k = 0; k < real.records.size(); ++k) {
    FUZZ_CHECK(real.records[k] == again.records[k], "record %zu: [%s]%d, expected [%s]%d", k,
               real.records[k].text.c_str(), real.records[k].held, again.records[k].text.c_str(),
               again.records[k].held);
  }
  // A walk that succeeded with data items and values must have consumed at least one value.
  FUZZ_CHECK(status != 0 || !layout.has_data_item || count == 0 || w.next > 0,
             "a walk with values and data items took none");
  return 0;
}

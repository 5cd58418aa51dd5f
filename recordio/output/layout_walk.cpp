// Walking a record layout over an output list: groups, the resume point when
// the layout ends with values left, and the current column of each record.
#include "recordio/output/layout_walk.h"

#include "recordio/common/conditions.h"

namespace depthseries {

namespace {

// The widest field a layout can give (widths are 16-bit).
constexpr int kFieldWidthMax = 32767;

bool kind_fits(EditKind item, ValueKind value) {
  switch (item) {
    case EditKind::kInteger:
      return value == ValueKind::kInteger;
    case EditKind::kFixed:
    case EditKind::kExponent:
      return value == ValueKind::kReal;
    default:
      return value == ValueKind::kText;
  }
}

}  // namespace

int walk_layout(const RecordLayout& layout, const OutValue* values, int count,
                const RecordSink& sink) {
  struct Pass {
    int open;       // index of the group's open item
    int remaining;  // passes left, this one included
  };
  Pass groups[kLayoutMaxItems];
  int depth = 0;
  int resume = 0;
  int next_value = 0;
  // Whether the pass from the start or from the resume point took a value:
  // a pass that took none would go round for ever.
  bool took_value = false;
  std::size_t column = 1;
  char field[kFieldWidthMax];
  int i = 0;
  for (;;) {
    if (i == layout.count) {
      if (next_value >= count) break;
      if (!took_value) return kCondFormatLoop;
      if (int c = sink.end_record(sink.context)) return c;
      column = 1;
      took_value = false;
      i = resume;
      continue;
    }
    const EditItem& item = layout.items[i];
    switch (item.kind) {
      case EditKind::kGroupOpen:
        // A repeat count on one data item (4E12.4) is no group to resume at.
        if (depth == 0 && item.digits == 0) resume = i;
        groups[depth++] = Pass{i, item.count};
        ++i;
        continue;
      case EditKind::kGroupClose:
        if (--groups[depth - 1].remaining > 0) {
          i = groups[depth - 1].open + 1;
        } else {
          --depth;
          ++i;
        }
        continue;
      case EditKind::kLiteral: {
        std::size_t n = static_cast<std::size_t>(item.width);
        if (int c = sink.put(sink.context, column, layout.notation + item.text, n)) return c;
        column += n;
        ++i;
        continue;
      }
      case EditKind::kSkip:
        column += static_cast<std::size_t>(item.count);
        ++i;
        continue;
      case EditKind::kNewRecord:
        if (int c = sink.end_record(sink.context)) return c;
        column = 1;
        ++i;
        continue;
      case EditKind::kHold:
        sink.hold(sink.context);
        ++i;
        continue;
      default:
        break;
    }
    // A data item: the output list ends the walk at the first one left over.
    if (next_value >= count) break;
    const OutValue& v = values[next_value];
    if (!kind_fits(item.kind, v.kind)) return kCondTypeMismatch;
    const char* bytes = field;
    int w = item.width;
    switch (item.kind) {
      case EditKind::kInteger:
        edit_integer(v.integer, w, field);
        break;
      case EditKind::kFixed:
        edit_fixed(v.real, w, item.digits, field);
        break;
      case EditKind::kExponent:
        edit_exponent(v.real, w, item.digits, field);
        break;
      case EditKind::kTextWidth:
        edit_text(v.text, v.length, w, field);
        break;
      default:  // A: the value itself, as many characters as it has
        bytes = v.text;
        w = v.length;
        break;
    }
    if (w > 0) {
      std::size_t n = static_cast<std::size_t>(w);
      if (int c = sink.put(sink.context, column, bytes, n)) return c;
      column += n;
    }
    ++next_value;
    took_value = true;
    ++i;
  }
  return sink.end_record(sink.context);
}

}  // namespace depthseries

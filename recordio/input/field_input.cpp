// Formatted reading: text and integer fields taken from a record by a layout.
#include <cstdint>
#include <cstring>

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"
#include "recordio/input/input.h"
#include "recordio/input/record_source.h"

namespace depthseries {

namespace {

// A text field of w columns from t[pos..] into a variable of n characters.
// Columns past the record are blanks; with w > n the rightmost n columns of
// the field are kept, with w < n the variable is blank-filled after them.
void take_text(const char* t, std::size_t n_record, std::size_t pos, int w, char* out, int n) {
  std::size_t skip = w > n ? static_cast<std::size_t>(w - n) : 0;
  int take = w < n ? w : n;
  std::size_t from = pos + skip;
  // One copy and one fill: every profile row passes through here.
  std::size_t have = from < n_record ? n_record - from : 0;
  std::size_t copy = static_cast<std::size_t>(take) < have ? static_cast<std::size_t>(take) : have;
  if (copy > 0) std::memcpy(out, t + from, copy);  // t may be null when empty
  std::memset(out + copy, ' ', static_cast<std::size_t>(n) - copy);
}

// Gives the item the field of data item e at t[pos..]: 0 or a condition.
int take_field(const char* t, std::size_t n, std::size_t pos, const EditItem& e, InItem item) {
  switch (e.kind) {
    case EditKind::kInteger: {
      if (item.kind != ItemKind::kInteger) return kCondTypeMismatch;
      const char* field = pos < n ? t + pos : t;
      std::size_t available = pos < n ? n - pos : 0;
      std::int32_t v;
      if (convert_integer_field(field, available, e.width, &v) != 0) {
        return kCondInputConversion;
      }
      *item.integer = v;
      return kCondOk;
    }
    case EditKind::kText:
    case EditKind::kTextWidth: {
      if (item.kind != ItemKind::kText) return kCondTypeMismatch;
      int w = e.kind == EditKind::kText ? item.length : e.width;
      take_text(t, n, pos, w, item.text, item.length);
      return kCondOk;
    }
    default:
      // Real fields are never read by layout: reals are read free-form.
      return kCondTypeMismatch;
  }
}

// Walks the layout to its first data item and gives it its field.
int read_layout(RecordSource* source, const RecordLayout& layout, InItem item) {
  const char* t;
  std::size_t n;
  int status = source->next(source->context, &t, &n);
  if (status != kStatusOk) return status;
  std::size_t pos = 0;
  for (int k = 0; k < layout.count; ++k) {
    const EditItem& e = layout.items[k];
    if (edit_is_data(e.kind)) return take_field(t, n, pos, e, item);
    if (e.kind == EditKind::kSkip) {
      pos += static_cast<std::size_t>(e.count);
    } else if (e.kind == EditKind::kNewRecord) {
      status = source->next(source->context, &t, &n);
      if (status != kStatusOk) return status;
      pos = 0;
    }
    // Groups, literals and $ take nothing from an input record.
  }
  // No data item for the item: the layout would restart for ever.
  return kCondFormatLoop;
}

}  // namespace

void convert_text_field(const char* record, std::size_t length, char* out, int n) {
  take_text(record, length, 0, n, out, n);
}

int convert_integer_field(const char* text, std::size_t length, int w, std::int32_t* out) {
  std::size_t limit = static_cast<std::size_t>(w);
  if (length < limit) limit = length;  // the rest of the field is blanks
  std::size_t i = 0;
  while (i < limit && text[i] == ' ') ++i;
  bool negative = false;
  if (i < limit && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Saturates just past the range, so any further digit keeps it out of range.
  constexpr std::uint64_t kPastRange = std::uint64_t{2147483649};
  std::uint64_t v = 0;
  for (; i < limit; ++i) {
    char c = text[i];
    if (c == ' ') continue;
    if (c == ',') break;  // a comma ends the field early
    if (static_cast<unsigned char>(c - '0') >= 10) return kCondInputConversion;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > kPastRange) v = kPastRange;
  }
  if (negative) {
    if (v > std::uint64_t{2147483648}) return kCondInputConversion;
    *out = static_cast<std::int32_t>(-static_cast<std::int64_t>(v));
  } else {
    if (v > std::uint64_t{2147483647}) return kCondInputConversion;
    *out = static_cast<std::int32_t>(v);
  }
  return kCondOk;
}

int read_with_layout(int unit, const RecordLayout& layout, InItem item, bool capture) {
  return read_with_layout_on(begin_statement(unit), layout, item, capture);
}

int read_with_layout_on(Channel* ch, const RecordLayout& layout, InItem item, bool capture) {
  RecordSource source = channel_source(ch);
  int status = read_layout(&source, layout, item);
  if (status != kCondOk && !capture) {
    fail_statement(ch, status == kStatusEof ? kCondEndOfFile : status);
  }
  end_statement(ch);
  return capture ? status : kCondOk;
}

void read_with_layout_internal(const char* text, std::size_t length, const RecordLayout& layout,
                               InItem item) {
  int status;
  if (layout.count == 1 && edit_is_data(layout.items[0].kind)) {
    // A row column by a one-item layout: straight to the field.
    status = take_field(text, length, 0, layout.items[0], item);
  } else {
    InternalRecord record{text, length, false};
    RecordSource source = internal_source(&record);
    status = read_layout(&source, layout, item);
  }
  if (status != kCondOk) {
    raise_severe(status == kStatusEof ? kCondEndOfFile : status, kUnitInternal,
                 kNameInternalFormatted, 0);
  }
}

}  // namespace depthseries

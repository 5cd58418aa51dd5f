// Record layouts: constant tables of edit items, written in the usual
// notation, e.g. make_layout(R"((4(I5),3X,A2,1X,2(F9.3),4(E12.4),3X,A1))").
// make_layout is consteval: a layout that does not parse does not compile.
#pragma once

#include <cstdint>

namespace depthseries {

enum class EditKind : std::uint8_t {
  kInteger,     // Iw
  kFixed,       // Fw.d
  kExponent,    // Ew.d
  kTextWidth,   // Aw
  kText,        // A
  kSkip,        // nX       (count = n)
  kLiteral,     // "..."    (text = offset into the notation, width = length)
  kNewRecord,   // /
  kHold,        // $
  kGroupOpen,   // k(      (count = k, match = index of its close;
                //          digits = 1 for the repeat count of one item, kI5,
                //          which is no group for the resume point)
  kGroupClose,  // )       (match = index of its open)
};

struct EditItem {
  EditKind kind;
  std::int16_t width;   // w, or literal length
  std::int16_t digits;  // d
  std::int16_t count;   // n of nX, k of k(...)
  std::int16_t text;    // literal: offset of its first character in notation
  std::int16_t match;   // group: index of the matching open/close item
};

constexpr int kLayoutMaxItems = 32;

struct RecordLayout {
  const char* notation;  // the layout's own text, outer parentheses included
  EditItem items[kLayoutMaxItems];
  int count;
  bool has_data_item;
};

constexpr bool edit_is_data(EditKind k) {
  return k == EditKind::kInteger || k == EditKind::kFixed || k == EditKind::kExponent ||
         k == EditKind::kTextWidth || k == EditKind::kText;
}

namespace detail {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }
constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// Reading past the notation or meeting a bad item throws, which in a
// consteval call is a compile error.
struct Parser {
  const char* s;
  int pos;

  constexpr char peek() const { return s[pos]; }
  constexpr void skip_blanks() {
    while (is_blank(s[pos])) ++pos;
  }
  constexpr int number() {
    if (!is_digit(s[pos])) throw "layout: number expected";
    int v = 0;
    while (is_digit(s[pos])) {
      v = v * 10 + (s[pos] - '0');
      if (v > 30000) throw "layout: number too large";
      ++pos;
    }
    return v;
  }
};

}  // namespace detail

consteval RecordLayout make_layout(const char* notation) {
  using detail::is_digit;
  using detail::Parser;
  using detail::upper;
  RecordLayout L{};
  L.notation = notation;
  L.count = 0;
  L.has_data_item = false;
  Parser p{notation, 0};
  int open_stack[kLayoutMaxItems] = {};
  int depth = 0;
  auto add = [&](EditItem it) {
    if (L.count >= kLayoutMaxItems) throw "layout: too many items";
    L.items[L.count++] = it;
  };
  p.skip_blanks();
  if (p.peek() != '(') throw "layout: '(' expected";
  ++p.pos;
  bool need_item = true;  // after '(' or ','
  bool may_item = false;  // after '/' or '$', which separate items themselves
  for (;;) {
    p.skip_blanks();
    char c = p.peek();
    if (c == '\0') throw "layout: unbalanced parentheses";
    if (c == ')') {
      ++p.pos;
      if (depth == 0) {
        p.skip_blanks();
        if (p.peek() != '\0') throw "layout: text after the layout";
        break;
      }
      int open = open_stack[--depth];
      add(EditItem{EditKind::kGroupClose, 0, 0, 0, 0, static_cast<std::int16_t>(open)});
      L.items[open].match = static_cast<std::int16_t>(L.count - 1);
      need_item = false;
      may_item = false;
      continue;
    }
    if (c == ',') {
      if (need_item) throw "layout: empty item";
      ++p.pos;
      need_item = true;
      continue;
    }
    if (c == '/') {
      ++p.pos;
      add(EditItem{EditKind::kNewRecord, 0, 0, 0, 0, 0});
      need_item = false;
      may_item = true;
      continue;
    }
    if (c == '$') {
      ++p.pos;
      add(EditItem{EditKind::kHold, 0, 0, 0, 0, 0});
      need_item = false;
      may_item = true;
      continue;
    }
    if (!need_item && !may_item) throw "layout: ',' expected between items";
    may_item = false;
    if (c == '"' || c == '\'') {
      char quote = c;
      ++p.pos;
      int start = p.pos;
      while (p.peek() != quote) {
        if (p.peek() == '\0') throw "layout: unterminated literal";
        ++p.pos;
      }
      int len = p.pos - start;
      if (len == 0) throw "layout: empty literal";
      ++p.pos;
      add(EditItem{EditKind::kLiteral, static_cast<std::int16_t>(len), 0, 0,
                   static_cast<std::int16_t>(start), 0});
      need_item = false;
      continue;
    }
    int repeat = 1;
    bool has_repeat = false;
    if (is_digit(c)) {
      repeat = p.number();
      has_repeat = true;
      if (repeat < 1) throw "layout: count must be at least 1";
      p.skip_blanks();
    }
    char k = upper(p.peek());
    if (k == '(') {
      ++p.pos;
      if (depth >= kLayoutMaxItems) throw "layout: groups too deep";
      open_stack[depth++] = L.count;
      add(EditItem{EditKind::kGroupOpen, 0, 0, static_cast<std::int16_t>(repeat), 0, 0});
      need_item = true;
      continue;
    }
    if (k == 'X') {
      if (!has_repeat) throw "layout: X needs a count";
      ++p.pos;
      add(EditItem{EditKind::kSkip, 0, 0, static_cast<std::int16_t>(repeat), 0, 0});
      need_item = false;
      continue;
    }
    EditItem it{EditKind::kText, 0, 0, 0, 0, 0};
    ++p.pos;
    if (k == 'I' || k == 'F' || k == 'E') {
      it.kind = k == 'I' ? EditKind::kInteger : (k == 'F' ? EditKind::kFixed : EditKind::kExponent);
      it.width = static_cast<std::int16_t>(p.number());
      if (it.width < 1) throw "layout: width must be at least 1";
      if (k != 'I') {
        if (p.peek() != '.') throw "layout: '.d' expected";
        ++p.pos;
        it.digits = static_cast<std::int16_t>(p.number());
        if (k == 'E' && it.digits < 1) throw "layout: E needs d >= 1";
      }
    } else if (k == 'A') {
      if (is_digit(p.peek())) {
        it.kind = EditKind::kTextWidth;
        it.width = static_cast<std::int16_t>(p.number());
        if (it.width < 1) throw "layout: width must be at least 1";
      }
    } else {
      throw "layout: unknown edit item";
    }
    L.has_data_item = true;
    // A repeat count before a data item is a group of one item.
    if (repeat > 1) {
      add(EditItem{EditKind::kGroupOpen, 0, 1, static_cast<std::int16_t>(repeat), 0,
                   static_cast<std::int16_t>(L.count + 2)});
      add(it);
      add(EditItem{EditKind::kGroupClose, 0, 0, 0, 0, static_cast<std::int16_t>(L.count - 2)});
    } else {
      add(it);
    }
    need_item = false;
  }
  if (depth != 0) throw "layout: unbalanced parentheses";
  return L;
}

}  // namespace depthseries

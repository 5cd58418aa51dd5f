// The columns the row path reads, against the table of the row's fields
// (row_fields.h). A row line whose every field column holds a digit or a
// point is changed one column at a time. On every road a row takes
// (converted on its own, by character or by the plans of the unchanged row;
// taken by a reader after the unchanged row, by its texts met before, left
// pending and settled, or converted at once), the members that change are
// exactly those whose field holds the column, and they take the values of the
// fields' full conversions. A column written into the reader by hand, off the
// table, shows as a member that does not follow its column.
#include "profile/row_fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "profile/profile_reader.h"
#include "profile/units.h"
#include "tests/support/profile_reference.h"

using namespace depthseries;

namespace {

// A member of the row and the columns of its field, as the table gives them
// (the text fields as row_fields.h names them).
struct Member {
  std::string name;
  int first, last;
  std::uint64_t (*bits)(const NodeRow&);
};

template <auto F>
std::uint64_t member_bits(const NodeRow& row) {
  auto v = row.*F.member;
  if constexpr (sizeof v == 8) {
    return std::bit_cast<std::uint64_t>(v);
  } else {
    return static_cast<std::uint32_t>(v);
  }
}

template <std::size_t... K, std::size_t... J>
std::vector<Member> members_of(std::index_sequence<K...>, std::index_sequence<J...>) {
  std::vector<Member> m;
  auto add = [&m](const auto& f, auto bits) {
    m.push_back({"columns " + std::to_string(f.first) + "-" + std::to_string(f.last), f.first,
                 f.last, bits});
  };
  (add(kRowIntegerFields[K], &member_bits<kRowIntegerFields[K]>), ...);
  (add(kRowRealFields[J], &member_bits<kRowRealFields[J]>), ...);
  m.push_back(
      {"class", kRowClassColumn, kRowClassColumn + kRowClassWidth - 1, [](const NodeRow& r) {
         return std::uint64_t{static_cast<unsigned char>(r.uscs[0])} << 8 |
                static_cast<unsigned char>(r.uscs[1]);
       }});
  m.push_back({"flag", kRowFlagColumn, kRowFlagColumn, [](const NodeRow& r) {
                 return std::uint64_t{static_cast<unsigned char>(r.ft_flag)};
               }});
  return m;
}

const std::vector<Member> kMembers = members_of(std::make_index_sequence<kRowIntegerColumns>{},
                                                std::make_index_sequence<kRowRealColumns>{});

// Every integer column a digit (never 0, so a change of any one changes the
// value); a real field a digit, a point and digits in its last eight columns
// at most (the shape a plan takes whole), blanks before them (a digit there
// changes the value too), and blanks between the fields.
std::string unchanged_row() {
  std::string line(kProfileLineLength, ' ');
  int d = 0;
  for (const auto& f : kRowIntegerFields)
    for (int c = f.first; c <= f.last; ++c) line[c - 1] = static_cast<char>('1' + d++ % 9);
  for (const auto& f : kRowRealFields) {
    const int start = f.last - 7 > f.first ? f.last - 7 : f.first;
    for (int c = start; c <= f.last; ++c)
      line[c - 1] = c == start + 1 ? '.' : static_cast<char>('1' + d++ % 9);
  }
  line[kRowClassColumn - 1] = 'G';
  line[kRowClassColumn] = 'W';
  line[kRowFlagColumn - 1] = 'T';
  return line;
}

// The row with column c changed so that the field holding it (if any) has
// another value: another digit, a digit for the point, other text; a digit
// in a blank column.
std::string changed_at(std::string line, int c) {
  char& ch = line[static_cast<std::size_t>(c - 1)];
  if (ch >= '1' && ch <= '9') {
    ch = ch == '9' ? '1' : static_cast<char>(ch + 1);
  } else if (ch == '.') {
    ch = '5';
  } else if (ch == ' ') {
    ch = '7';
  } else {
    ch = static_cast<char>(ch + 1);
  }
  return line;
}

// A road a row takes: the row it makes of `line` after the unchanged row.
struct Road {
  const char* name;
  NodeRow (*take)(const std::string& unchanged, const std::string& line);
};

NodeRow alone_by_character(const std::string&, const std::string& line) {
  NodeRow row{};
  RowAccelerator learnt = unlearnt_row_accelerator();
  convert_node_row(line.data(), &row, &learnt);
  return row;
}

NodeRow alone_by_plan(const std::string& unchanged, const std::string& line) {
  NodeRow row{};
  RowAccelerator learnt = unlearnt_row_accelerator();
  convert_node_row(unchanged.data(), &row, &learnt);
  convert_node_row(unchanged.data(), &row, &learnt);
  convert_node_row(line.data(), &row, &learnt);
  return row;
}

// Into the slot of the unchanged row's node number, twice (the second time
// by the texts met before, pending), settled; then the line, settled.
NodeRow by_a_reader(const std::string& unchanged, const std::string& line) {
  NodeRow first{};
  EXPECT_TRUE(convert_row_in_full(unchanged.data(), &first));
  auto reader = std::make_unique<ProfileReader>();
  auto block = std::make_unique<ProfileBlock>();
  start_profile_reader(reader.get(), kProfileUnit, false);
  int i = first.node_no;
  take_profile_row(reader.get(), unchanged.data(), block.get(), i);
  take_profile_row(reader.get(), unchanged.data(), block.get(), i);
  EXPECT_TRUE(block->pending[i]);
  settle_profile_row(block.get(), i);
  take_profile_row(reader.get(), line.data(), block.get(), i);
  settle_profile_row(block.get(), i);
  return block->rows[i];
}

const Road kRoads[] = {
    {"on its own, by character", alone_by_character},
    {"on its own, by the plans of the unchanged row", alone_by_plan},
    {"by a reader after the unchanged row", by_a_reader},
};

TEST(RowFields, EveryRoadReadsTheColumnsOfTheTable) {
  const std::string unchanged = unchanged_row();
  NodeRow want_unchanged{};
  ASSERT_TRUE(convert_row_in_full(unchanged.data(), &want_unchanged));
  for (const Road& road : kRoads) {
    NodeRow got_unchanged = road.take(unchanged, unchanged);
    for (const Member& m : kMembers)
      ASSERT_EQ(m.bits(got_unchanged), m.bits(want_unchanged)) << road.name << ", " << m.name;
    for (int c = 1; c <= kProfileLineLength; ++c) {
      const std::string line = changed_at(unchanged, c);
      NodeRow want{};
      ASSERT_TRUE(convert_row_in_full(line.data(), &want)) << line;
      NodeRow got = road.take(unchanged, line);
      for (const Member& m : kMembers) {
        bool in_field = c >= m.first && c <= m.last;
        EXPECT_EQ(m.bits(got) != m.bits(got_unchanged), in_field)
            << road.name << ": column " << c << " and the field at " << m.name;
        EXPECT_EQ(m.bits(got), m.bits(want))
            << road.name << ": column " << c << ", the field at " << m.name;
      }
    }
  }
}

}  // namespace

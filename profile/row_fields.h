// The fields of a profile row line: where each stands and what it fills.
// The reader's conversions, its shape bits, its proofs, its texts met before
// and its settling are all made from these tables, and the tests read them
// too: a column is written down here once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "profile/profile_types.h"

namespace depthseries {

// A numeric field: columns first..last (1-based, inclusive, as the format
// gives them), the plan of the row accelerator that converts it (an index
// into its integer or its real plans), and the member of the row it fills.
template <typename T>
struct RowField {
  using Value = T;
  int first, last;
  int plan;
  T NodeRow::*member;
  constexpr int width() const { return last - first + 1; }
};

// The integers, in the order of the row: the time of the step, then the
// node number.
inline constexpr RowField<std::int32_t> kRowIntegerFields[] = {
    {2, 5, 0, &NodeRow::year},     {8, 10, 1, &NodeRow::day_of_year}, {14, 15, 2, &NodeRow::hour},
    {19, 20, 3, &NodeRow::minute}, {23, 25, 4, &NodeRow::node_no},
};

// The reals, in the order of the row: the depth, then the five fields whose
// conversion may wait (kWaitingFields, settled[k] holds kRowRealFields[1 + k]).
inline constexpr RowField<double> kRowRealFields[] = {
    {35, 40, 0, &NodeRow::depth}, {43, 49, 1, &NodeRow::grtemp},    {52, 61, 2, &NodeRow::water},
    {64, 73, 3, &NodeRow::ice},   {76, 85, 4, &NodeRow::water_ice}, {88, 97, 5, &NodeRow::vapour},
};
inline constexpr int kDepthField = 0;
inline constexpr int kFirstWaitingField = 1;

// The text fields, taken as they stand: the soil class (two columns) and the
// freeze/thaw flag.
inline constexpr int kRowClassColumn = 29;
inline constexpr int kRowClassWidth = 2;
inline constexpr int kRowFlagColumn = 101;

// A row's line shape (line_shape.h) starts at the column of its first field:
// byte k of the shape is column kRowShapeFirstColumn + k.
inline constexpr int kRowShapeFirstColumn = kRowIntegerFields[0].first;

inline constexpr int kRowIntegerColumns = static_cast<int>(std::size(kRowIntegerFields));
inline constexpr int kRowRealColumns = static_cast<int>(std::size(kRowRealFields));

// The waiting field k (0 to kWaitingFields - 1).
template <std::size_t K>
inline constexpr RowField<double> kWaitingField = kRowRealFields[kFirstWaitingField + K];

namespace detail {

template <typename T, std::size_t N>
constexpr bool row_fields_sound(const RowField<T> (&fields)[N], int after) {
  for (std::size_t k = 0; k < N; ++k) {
    const RowField<T>& f = fields[k];
    // In the row's order, apart, within the row line; plan k for field k.
    if (f.first <= after || f.last < f.first || f.last > kProfileLineLength) return false;
    if (f.plan != static_cast<int>(k)) return false;
    after = f.last;
  }
  return true;
}

}  // namespace detail

static_assert(detail::row_fields_sound(kRowIntegerFields, 0));
static_assert(detail::row_fields_sound(kRowRealFields, kRowClassColumn + kRowClassWidth - 1));
static_assert(kRowIntegerFields[kRowIntegerColumns - 1].last < kRowClassColumn);
static_assert(kRowRealFields[kRowRealColumns - 1].last < kRowFlagColumn &&
              kRowFlagColumn == kProfileLineLength);
static_assert(kRowRealColumns - kFirstWaitingField == kWaitingFields);

}  // namespace depthseries

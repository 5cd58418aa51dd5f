// The row accelerator's learnt state: the shape of a profile row and the plan
// of each of its columns, as the rows read so far have shown them. The
// profile reader owns one and passes it to every row it converts.
#pragma once

#include "profile/field_quick.h"
#include "profile/line_shape.h"
#include "profile/row_fields.h"

namespace depthseries {

struct RowAccelerator {
  LineShape shape;
  IntegerFieldPlan integer_plans[kRowIntegerColumns];
  RealFieldPlan real_plans[kRowRealColumns];
};

// Nothing learnt: the first row is read character by character.
constexpr RowAccelerator unlearnt_row_accelerator() {
  RowAccelerator a{};
  a.shape = unlearnt_line_shape();
  return a;
}

}  // namespace depthseries

// The unit numbers the record I/O services give a meaning of their own.
#pragma once

namespace depthseries {

// Console input and output, and an internal record: they show in diagnostics.
constexpr int kUnitConsoleInput = -4;
constexpr int kUnitConsoleOutput = -1;
constexpr int kUnitInternal = -5;
// Used before any connection, these take console input and output.
constexpr int kUnitPreconnectedInput = 5;
constexpr int kUnitPreconnectedOutput = 6;

}  // namespace depthseries

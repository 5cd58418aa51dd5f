// The units of the program: the profile file and the depth series files.
#pragma once

namespace depthseries {

// The profile file.
constexpr int kProfileUnit = 5;
// The depth series file of the dialogue.
constexpr int kSeriesUnit = 6;
// The scripted form connects its depth series files from here on, one a depth.
constexpr int kScriptedFirstUnit = 6;

}  // namespace depthseries

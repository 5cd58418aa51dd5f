// The names the scripted form makes for its outputs: DIR/STEM plus a suffix,
// STEM being the profile file's name without its folders and its extension
// (soil_profile_0.500m.txt, soil_profile.csv).
#pragma once

#include <cstddef>

namespace depthseries {

// The file name without its folders: after the last '/' (and, on Windows,
// the last '\\' or the drive's ':').
const char* output_base_name(const char* path);

// Writes the name into out; false when it does not fit in cap. out_dir may
// be null (the current folder).
bool made_output_name(char* out, std::size_t cap, const char* profile, const char* out_dir,
                      const char* suffix);

}  // namespace depthseries

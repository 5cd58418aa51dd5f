// One pass over a profile file for many target depths at once.
#pragma once

#include <cstddef>

// --- pictures and permafrost products (app/plot, app/permafrost) ---
#include "app/permafrost/products_pass.h"
#include "app/plot/pictures_pass.h"
// --- end pictures and permafrost products ---

constexpr std::size_t SCRIPTED_NAME_MAX = 256;
constexpr int SCRIPTED_FIRST_UNIT = 6;

struct ScriptedDepth {
  double depth;
  char name[SCRIPTED_NAME_MAX + 1];
};

// --- pictures and permafrost products (app/plot, app/permafrost) ---
// What the same pass makes besides the depth series files.
struct ScriptedExtras {
  depthseries::ProductFiles products;
  depthseries::PictureRequests pictures;
};
// --- end pictures and permafrost products ---

// Connects the profile file and every depth's file, then reads each block
// once and searches it for every depth. Ends the run (normal stop on success).
// `extras` (may be null) adds the products and pictures to the same pass.
[[noreturn]] void run_scripted_pass(const char* profile, const ScriptedDepth* depths,
                                    int count, const ScriptedExtras* extras = nullptr);

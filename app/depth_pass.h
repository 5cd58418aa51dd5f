// One depth pass: the whole profile file on unit 5 to one depth series file.
#pragma once

// Unit 5 at the first line of the profile file, series_unit freshly connected.
void run_depth_pass(double target_depth, int series_unit);

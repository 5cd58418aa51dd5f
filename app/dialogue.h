// The console dialogue: the program's main loop.
#pragma once

namespace depthseries {

[[noreturn]] void run_dialogue();

}  // namespace depthseries

// The console dialogue: the program's main loop.
#pragma once

[[noreturn]] void run_dialogue();

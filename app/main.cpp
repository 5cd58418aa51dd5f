#include "app/command_line.h"
#include "app/dialogue.h"

int main(int argc, char** argv) {
  // Without arguments the program is the interactive dialogue, unchanged.
  if (argc > 1) run_command_line(argc, argv);
  depthseries::run_dialogue();
}

// diy2lvb: compiles a level description (DIY file) into a compiled level (lvb).
#include "app/conversion_run.h"
#include "platform/command_line.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  const auto console = OpenSystemConsole();
  return RunDiy2lvb(*console, CommandLineArguments(argc, argv));
}

// diy2lvb: compiles a level description (DIY file) into a compiled level (lvb).
#include "app/conversion_run.h"
#include "platform/console.h"

int main() {
  const auto console = OpenSystemConsole();
  return RunConversion(*console);
}

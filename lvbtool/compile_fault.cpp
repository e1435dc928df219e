/*
 * Turns a failed compile step into a fault holding its line number and one wide message that names
 * section and key.
 */
#include "lvbtool/compile_fault.h"

#include "text/cp936.h"

CompileFault DescribeFailure(const DescriptionFile& file, const StepFailure& failure) {
  std::string_view message = failure.message;
  // Otherwise the line break would split the message from the bracket.
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  return {file.LineOf(failure.section, failure.key),
          AnsiToWide(message) + u"（[" + AnsiToWide(failure.section) + u"] " + AnsiToWide(failure.key) + u"）"};
}

/*
 * Decodes GBK messages to UTF-16 for display, appending a failure's section and key.
 */
#include "description/messages.h"

#include "text/cp936.h"

std::u16string MessageText(std::string_view message) {
  // back() on an empty view is undefined, so emptiness is tested first.
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  return AnsiToWide(message);
}

std::u16string FailureText(const StepFailure& failure) {
  return MessageText(failure.message) + u"（[" + AnsiToWide(failure.section) + u"] " + AnsiToWide(failure.key) + u"）";
}

/*
 * Pairs a failed step's message with the line of its key.
 */
#include "report/compile_fault.h"

CompileFault DescribeFailure(const DescriptionFile& file, const StepFailure& failure) {
  return {file.LineOf(failure.section, failure.key), FailureText(failure)};
}

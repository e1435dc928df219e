# Fails when FILE differs from what COMMAND (a ;-list) prints, and says how to
# bring it up to date. cmake -DCOMMAND=... -DFILE=... -DREGENERATE=... -P check_generated.cmake
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE generated RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed (${status}): ${COMMAND}")
endif()
file(READ "${FILE}" committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "${FILE} is not what its generator makes; run: ${REGENERATE}")
endif()

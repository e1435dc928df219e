# Fills in the version and date of a man page source and, with preconv, turns
# its UTF-8 text into groff escapes so that any man reader shows it.
# cmake -DIN=... -DOUT=... -DVERSION=... -DDATE=... [-DPRECONV=...] -P render_man_page.cmake
file(READ "${IN}" page)
string(CONFIGURE "${page}" page @ONLY)
file(WRITE "${OUT}.tmp" "${page}")
if(PRECONV)
  execute_process(COMMAND "${PRECONV}" -e UTF-8 "${OUT}.tmp"
                  RESULT_VARIABLE status OUTPUT_VARIABLE page)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "preconv failed on ${IN}")
  endif()
  # preconv names its input on its first line; the page does not need it.
  string(REGEX REPLACE "^\\.lf 1 [^\n]*\n" "" page "${page}")
endif()
file(REMOVE "${OUT}.tmp")
file(WRITE "${OUT}" "${page}")

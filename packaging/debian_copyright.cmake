# The Debian package's copyright file, in Debian's machine-readable form, made
# from LICENSE so that the licence has one home.
# cmake -DLICENSE=LICENSE -DOUT=copyright -P debian_copyright.cmake
file(STRINGS "${LICENSE}" lines)
set(copyright "")
set(text "")
set(started OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(copyright "${CMAKE_MATCH_1}")
    set(started ON)
  elseif(started)
    if(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endif()
endforeach()
if(copyright STREQUAL "")
  message(FATAL_ERROR "${LICENSE} has no Copyright line")
endif()
# The text after the copyright line starts with its blank line.
string(REGEX REPLACE "^ \\.\n" "" text "${text}")
file(WRITE "${OUT}" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: diy2lvb

Files: *
Copyright: ${copyright}
License: Expat

License: Expat
${text}")

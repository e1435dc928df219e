# The unit-test executable; the layers add their *_test.cpp to it.
if(CMAKE_CROSSCOMPILING)
  # No GoogleTest is packaged for the target: build Debian's sources of it.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
add_executable(unit_tests
  ${PROJECT_SOURCE_DIR}/tests/gbk_constants_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/test_support.cpp)
# Its headers for quoted includes only: tests/process.h must not stand for the
# system's <process.h>, which mingw-w64's pthread.h includes.
target_compile_options(unit_tests PRIVATE -iquote ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(unit_tests PRIVATE diy2lvb_app diy2lvb_lvbtool GTest::gtest_main)
target_compile_options(unit_tests PRIVATE ${DIY2LVB_WARNINGS})
target_compile_definitions(unit_tests PRIVATE DIY2LVB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(EMSCRIPTEN)
  # Under Node on the real file system, so the tests read the tree and write temporary files.
  # -g1 keeps the script's lines apart, so a crash shows one line of it, not all.
  target_link_options(unit_tests PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -g1)
endif()

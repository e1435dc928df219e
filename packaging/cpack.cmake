# The packages: a Debian package from a Linux build, a zip from the Windows
# build. Both come out the same for the same commit: `make package` sets
# SOURCE_DATE_EPOCH (every time stamp in them) and TZ=UTC (zip times are local).
set(CPACK_PACKAGE_NAME diy2lvb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "diy2lvb maintainers")
set(CPACK_PACKAGE_CONTACT "diy2lvb maintainers <maintainers@users.noreply.c-seed-d2079d29.example>"
    CACHE STRING "The maintainer named in the packages")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compiles hand-written level descriptions into compiled level files (.lvb)")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME diy2lvb-${PROJECT_VERSION}-win64)
  # One folder inside the zip, so that unpacking never scatters files.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/sorted_zip.cmake)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # CPack puts the summary first and indents these lines itself; an empty line
  # becomes the control file's paragraph break.
  set(CPACK_PACKAGE_DESCRIPTION [[diy2lvb turns a level description (an INI-style text file in GBK, UTF-8 or
UTF-16, the DIY file of the game's authors) into the compiled level file that
the lane-defence game loads, byte for byte as the game expects. lvbtool
compiles without prompts, shows what a compiled level holds, turns it back
into a description, and lists what the compiler would ignore or misread.

The package holds both programs, their man pages, the bash completion of
lvbtool, the authors' guide in Chinese and example levels.]])
endif()

include(CPack)

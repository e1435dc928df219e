# Run by CPack after it made the zip: writes the zip again with its entries in
# name order and its times in UTC, so that the same commit always gives the
# same bytes. (CPack takes the files in the order the file system lists them,
# and a zip keeps local times.) With SOURCE_DATE_EPOCH set, the writer gives
# every entry that time, as CPack does.
if(NOT DEFINED ZIP_ENTRIES)
  set(top ${CPACK_TOPLEVEL_DIRECTORY})
  file(GLOB_RECURSE entries RELATIVE ${top} LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/*)
  list(SORT entries)
  foreach(zip IN LISTS CPACK_PACKAGE_FILES)
    file(REMOVE ${zip})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                            ${CMAKE_COMMAND} "-DZIP=${zip}" "-DZIP_ENTRIES=${entries}"
                            -P ${CMAKE_CURRENT_LIST_FILE}
                    WORKING_DIRECTORY ${top} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "could not write ${zip}")
    endif()
  endforeach()
else()
  file(ARCHIVE_CREATE OUTPUT ${ZIP} PATHS ${ZIP_ENTRIES} FORMAT zip)
endif()

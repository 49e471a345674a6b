# The metainfo's newest release is the version that the program itself reports.
#   cmake -DMETAINFO=file.metainfo.xml -DPROGRAM=kyrtessra-report -P checkrelease.cmake
file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]*)\"")
    message(FATAL_ERROR "${METAINFO} has no release")
endif()
set(release ${CMAKE_MATCH_1})
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE reported RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT reported MATCHES "([0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+)")
    message(FATAL_ERROR "${PROGRAM} --version ended with ${status}: ${reported}")
endif()
if(NOT release STREQUAL CMAKE_MATCH_1)
    message(FATAL_ERROR "metainfo release ${release}, the program reports ${CMAKE_MATCH_1}")
endif()

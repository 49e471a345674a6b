# Runs inside CPack after the staging install: removes the sections that strip leaves in the
# programs and that lintian reports as unneeded (.comment, .note), as dh_strip does.
find_program(STRIP_PROGRAM NAMES strip REQUIRED)
# Each package (install component) has its own folder below the temporary one.
set(folder "${CPACK_TEMPORARY_DIRECTORY}/*${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_KYRTESSRA_PROGRAMS_DIR}")
file(GLOB entries LIST_DIRECTORIES false "${folder}/*")
set(programs)
foreach(entry ${entries})
    if(NOT IS_SYMLINK ${entry})
        list(APPEND programs ${entry})
    endif()
endforeach()
if(NOT programs)
    message(FATAL_ERROR "No programs in ${folder}")
endif()
execute_process(COMMAND ${STRIP_PROGRAM} --remove-section=.comment --remove-section=.note ${programs}
                COMMAND_ERROR_IS_FATAL ANY)

# Debian's hardening build flags, as dpkg-buildflags gives them with every hardening feature on:
# stack protector, _FORTIFY_SOURCE, format checks, PIE, RELRO and immediate binding. For the
# packaged build; they apply to every target defined after this file is included.
option(KYRTESSRA_HARDENING "Build with Debian's hardening flags from dpkg-buildflags" OFF)

if(KYRTESSRA_HARDENING)
    find_program(KYRTESSRA_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${KYRTESSRA_DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE flags
            OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(KYRTESSRA_HARDENING_${kind} UNIX_COMMAND "${flags}")
    endforeach()
    add_compile_options(${KYRTESSRA_HARDENING_CPPFLAGS}
                        "$<$<COMPILE_LANGUAGE:C>:${KYRTESSRA_HARDENING_CFLAGS}>"
                        "$<$<COMPILE_LANGUAGE:CXX>:${KYRTESSRA_HARDENING_CXXFLAGS}>")
    add_link_options(${KYRTESSRA_HARDENING_LDFLAGS})
endif()

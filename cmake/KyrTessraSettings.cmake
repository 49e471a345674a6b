# Build settings: the setting defaults of the string table and the vendor's contact values.
# Each is defined once here and reaches the code, the form and the Windows resources through
# the generated header kyrtessraconfig.h.

# A build folder may be built as another version than project() names, as the installer's upgrade
# test does with the next one. Empty: the project's version.
set(KYRTESSRA_VERSION_OVERRIDE "" CACHE STRING "Build as this version (four numbers) instead of the project's")
if(KYRTESSRA_VERSION_OVERRIDE)
    if(NOT KYRTESSRA_VERSION_OVERRIDE MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
        message(FATAL_ERROR "KYRTESSRA_VERSION_OVERRIDE '${KYRTESSRA_VERSION_OVERRIDE}' is not four numbers a.b.c.d")
    endif()
    foreach(prefix PROJECT CMAKE_PROJECT ${PROJECT_NAME})
        set(${prefix}_VERSION ${KYRTESSRA_VERSION_OVERRIDE})
        set(${prefix}_VERSION_MAJOR ${CMAKE_MATCH_1})
        set(${prefix}_VERSION_MINOR ${CMAKE_MATCH_2})
        set(${prefix}_VERSION_PATCH ${CMAKE_MATCH_3})
        set(${prefix}_VERSION_TWEAK ${CMAKE_MATCH_4})
    endforeach()
endif()

set(KYRTESSRA_DEFAULT_LONG_LOCKINGCODES "1" CACHE STRING "Default of LONG_LOCKINGCODES (string 1000)")
set(KYRTESSRA_DEFAULT_SHORT_LOCKINGCODES "0" CACHE STRING "Default of SHORT_LOCKINGCODES (string 1001)")
set(KYRTESSRA_DEFAULT_DISK_ID "0" CACHE STRING "Default of DISK_ID (string 1002)")
set(KYRTESSRA_DEFAULT_MAC_ADDRESS "1" CACHE STRING "Default of MAC_ADDRESS (string 1003)")
set(KYRTESSRA_DEFAULT_IDKEY "0" CACHE STRING "Default of IDKEY (string 1004)")
set(KYRTESSRA_DEFAULT_SEND_MAIL "0" CACHE STRING "Default of SEND_MAIL (string 1005)")
set(KYRTESSRA_DEFAULT_MAILTO "support@example.com" CACHE STRING "Default recipient (string 1006)")
set(KYRTESSRA_DEFAULT_FULLMODE "1" CACHE STRING "Default of FULLMODE (string 1007)")

set(KYRTESSRA_COMPANY_NAME "Example Software Ltd." CACHE STRING "Company name of the version block")
set(KYRTESSRA_LEGAL_COPYRIGHT "Copyright (C) 2026 Example Software Ltd. All rights reserved."
    CACHE STRING "Legal notice of the version block")
set(KYRTESSRA_BUILD_NUMBER "1" CACHE STRING "Build number shown in the file version text")

set(KYRTESSRA_VENDOR_NAME_AMERICA "Example Software Inc." CACHE STRING "Vendor's legal name, North America and Mexico")
set(KYRTESSRA_VENDOR_NAME_OTHER "Example Software Ltd." CACHE STRING "Vendor's legal name, other countries")
set(KYRTESSRA_SUPPORT_EMAIL "support@example.com" CACHE STRING "Support desk e-mail address")
set(KYRTESSRA_SUPPORT_URL "https://www.example.com/support" CACHE STRING
    "Support web page: the installer's help link and the URL in the code signature")
set(KYRTESSRA_HOMEPAGE_URL "https://kyrtessra.org/" CACHE STRING
    "The program's home page: the AppStream metainfo's and the Debian package's")
set(KYRTESSRA_SUPPORT_FAX "+1 555-0100" CACHE STRING "Support desk fax number")
set(KYRTESSRA_SUPPORT_PHONE "+1 555-0199" CACHE STRING "Support desk telephone number")
set(KYRTESSRA_SUPPORT_HOURS "working days 9:00 - 17:00 EST" CACHE STRING "Office hours with time zone")

# USB vendor:product pairs (hex, comma separated) that are the vendor's hardware keys.
set(KYRTESSRA_HARDWARE_KEY_IDS "fffe:0001,fffe:0002" CACHE STRING "USB vendor:product IDs of hardware keys")

configure_file(${CMAKE_CURRENT_LIST_DIR}/kyrtessraconfig.h.in ${CMAKE_BINARY_DIR}/generated/kyrtessraconfig.h @ONLY)

# The Debian package's Maintainer field, also the changelog's signature.
set(KYRTESSRA_PACKAGE_MAINTAINER "${KYRTESSRA_COMPANY_NAME} <${KYRTESSRA_SUPPORT_EMAIL}>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

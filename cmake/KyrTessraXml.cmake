# kyrtessra_xml_escape(<out> <value> [ATTRIBUTE])
# A build setting as text for an XML file that CMake configures (the dialog's form, the metainfo, the
# installer's source). ATTRIBUTE escapes the double quote too, for a value inside an attribute's quotes.
function(kyrtessra_xml_escape out value)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "ATTRIBUTE" "" "")
    string(REPLACE "&" "&amp;" value "${value}")
    string(REPLACE "<" "&lt;" value "${value}")
    string(REPLACE ">" "&gt;" value "${value}")
    if(ARG_ATTRIBUTE)
        string(REPLACE "\"" "&quot;" value "${value}")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

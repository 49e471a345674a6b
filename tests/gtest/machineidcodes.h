// The numeric and text codes of the item a record has selected, as the component tests compare them.
#pragma once

#include "machineid.h"

#include <cstdio>
#include <string>

namespace machineidtest {

// "XXXXXXXX/TEXTCODE", or "conversion failed" when either code cannot be had.
inline std::string CodesOfSelection(IdentificationRecord *record, uint32_t selector)
{
    uint32_t value = 0;
    char text[17] = {};
    if (NumericCode(record, selector, &value) != MID_OK
        || TextCode(record, selector, text, sizeof(text), nullptr) != MID_OK)
        return "conversion failed";
    char numeric[9];
    std::snprintf(numeric, sizeof(numeric), "%08X", value);
    return std::string(numeric) + "/" + text;
}

} // namespace machineidtest

#pragma once

#include "core/machineidentification.h"

// The machine's own component: every operation forwarded to its C functions. Tests derive from it to
// change one operation and keep the rest real.
class SystemMachineIdentification : public MachineIdentification
{
public:
    int PrepareRecord(IdentificationRecord *record) override { return ::PrepareRecord(record); }

    void BeginSnapshot() override { ::BeginSnapshot(); }
    void EndSnapshot() override { ::EndSnapshot(); }

    int QueryItems(uint32_t mask, IdentificationRecord *record, uint32_t *found) override
    {
        return ::QueryItems(mask, record, found);
    }

    int NumericCode(IdentificationRecord *record, uint32_t selector, uint32_t *value) override
    {
        return ::NumericCode(record, selector, value);
    }

    int TextCode(IdentificationRecord *record, uint32_t selector, char *buffer, uint32_t length,
        void *reserved) override
    {
        return ::TextCode(record, selector, buffer, length, reserved);
    }

    int EnumerateKeys(uint32_t selector, IdentificationRecord *record, uint32_t *out, uint32_t mode,
        uint32_t index, uint32_t reserved) override
    {
        return ::EnumerateKeys(selector, record, out, mode, index, reserved);
    }
};

// The program's view of the machine identification component: its five operations, so that tests
// can stand in for the component with a scripted one.
#pragma once

#include "machineid.h"

#include <cstdint>

class MachineIdentification
{
public:
    virtual ~MachineIdentification() = default;

    virtual int PrepareRecord(IdentificationRecord *record) = 0;
    virtual int QueryItems(uint32_t mask, IdentificationRecord *record, uint32_t *found) = 0;
    virtual int NumericCode(IdentificationRecord *record, uint32_t selector, uint32_t *value) = 0;
    virtual int TextCode(
        IdentificationRecord *record, uint32_t selector, char *buffer, uint32_t length, void *reserved)
        = 0;
    virtual int EnumerateKeys(uint32_t selector, IdentificationRecord *record, uint32_t *out, uint32_t mode,
        uint32_t index, uint32_t reserved)
        = 0;

    // One look at the machine for the calls between them (machineid.h); a scripted component has
    // nothing to look at again.
    virtual void BeginSnapshot() { }
    virtual void EndSnapshot() { }

    // Why these items (machineid.h): not scripted by the tests of the letter, so the component's own.
    virtual int EnumerateAdapters(MachineIdAdapter *adapters, uint32_t capacity, uint32_t *count)
    {
        return ::EnumerateAdapters(adapters, capacity, count);
    }
    virtual int ExplainDisk(MachineIdDisk *disk) { return ::ExplainDisk(disk); }
    virtual int EnumerateKeyDevices(MachineIdKeyDevice *keys, uint32_t capacity, uint32_t *count)
    {
        return ::EnumerateKeyDevices(keys, capacity, count);
    }

    // Which item gives a code (machineid.h): the component's own derivation, likewise.
    virtual int EnumerateCandidates(
        uint32_t selector, MachineIdCandidate *candidates, uint32_t capacity, uint32_t *count)
    {
        return ::EnumerateCandidates(selector, candidates, capacity, count);
    }

    // The machine's own component.
    static MachineIdentification *system();
};

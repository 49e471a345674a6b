#include "core/machineidentification.h"

#include "core/systemmachineidentification.h"

MachineIdentification *MachineIdentification::system()
{
    static SystemMachineIdentification component;
    return &component;
}

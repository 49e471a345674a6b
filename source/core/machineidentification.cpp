/*
 * Supplies one shared component, built on the first call to system().
 */
#include "machineidentification.h"

#include "systemmachineidentification.h"

MachineIdentification *MachineIdentification::system()
{
    static SystemMachineIdentification component;
    return &component;
}

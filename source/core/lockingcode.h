// The codes that identify this machine, as the letter shows them: the host name and, for the
// hardware key (0x80), the disk ID (0x4) and the MAC address (0x10), the selector text, the short
// code (kind 0) and the long code (kind 1).
#pragma once

#include "core/identificationitem.h"

#include <QString>

#include <array>
#include <cstdint>

class MachineIdentification;

class LockingCode
{
public:
    // component: the identification component to ask; null for the machine's own.
    explicit LockingCode(MachineIdentification *component = nullptr);
    virtual ~LockingCode();

    LockingCode(const LockingCode &) = delete;
    LockingCode &operator=(const LockingCode &) = delete;

    int Init();
    int HardwareKeyCount() const;

    // Between these, the component reads each of the machine's sources once (a letter asks it for
    // the same items several times); pairs nest.
    void BeginSnapshot() const;
    void EndSnapshot() const;

    QString HostName() const;
    QString MacAddress() const;
    QString HardwareKeySelector() const;
    QString DiskIdSelector() const;
    QString MacAddressSelector() const;
    QString HardwareKeyCode(int kind) const;
    QString DiskIdCode(int kind) const;
    QString MacAddressCode(int kind) const;

    // Whether Init found the item on this machine (its codes were asked of the component).
    bool HardwareKeyFound() const;
    bool DiskIdFound() const;
    bool MacAddressFound() const;

    // The same, by the item: its selector text, its short (kind 0) or long (kind 1) code, and
    // whether it was found.
    QString Selector(IdentificationItem item) const;
    QString Code(IdentificationItem item, int kind) const;
    bool Found(IdentificationItem item) const;

    // Upper bound of HardwareKeyCount for a component that never reports the end of its keys.
    static constexpr int MaxHardwareKeys = 256;

private:
    MachineIdentification *m_component;

    struct ItemCodes
    {
        QString selector;
        QString shortCode;
        QString longCode;
    };

    QString hostName;
    std::array<ItemCodes, 3> items; // by IdentificationItem

    uint32_t foundItems = 0; // selectors of the items found
};

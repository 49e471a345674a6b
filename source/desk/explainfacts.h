// Why this machine has the codes it has: every network interface with its place in the MAC address
// item's ranking, the disk ID's source and the attached hardware keys, as the identification
// component itself enumerates them. The support desk reads it through kyrtessra-report --explain.
#pragma once

#include <QString>
#include <QVector>

class MachineIdentification;

struct AdapterExplanation
{
    QString name;
    QString kind; // "ethernet", "wireless", "loopback", "bridge", "bond", "vlan", "tunnel", "filter",
                  // "virtual", "other"
    QString bus; // "pci", "usb" ...; empty when unknown or not a device
    bool device = false; // backed by a device
    bool removable = false;
    QString removableBus; // "USB", "PCMCIA", "SDIO", "PCI"
    bool wireless = false;
    bool hasFirmwareIndex = false;
    uint firmwareIndex = 0;
    QString busLocation; // empty when unknown
    QString identityAddress; // 12 hex digits, empty when none
    QString identitySource; // "bondMember", "permanent", "current"; empty when none
    int rank = 0; // 1-based among the candidates, 0 when not one
    bool chosen = false;
    QString reasonCode;
    QString reason;
};

struct DiskExplanation
{
    bool found = false;
    QString identifier;
    QString fileSystem;
    QString device;
    QString source; // empty when not found
    QString reasonCode;
    QString reason;
};

struct KeyExplanation
{
    QString vendorId; // four lower-case hex digits
    QString productId;
    QString serial; // empty when the key has none
    bool counts = false;
    QString reasonCode;
    QString reason;
};

struct ExplainFacts
{
    QVector<AdapterExplanation> adapters;
    int candidates = 0;
    QString macAddress; // the chosen adapter's identity address: the letter's MAC line; empty when none
    DiskExplanation disk;
    QVector<KeyExplanation> hardwareKeys;
    int status = 0; // the component's status when a list could not be had (the lists are then empty)

    // Asks the component; with the same records the codes come from.
    static ExplainFacts Gather(MachineIdentification &component);
};

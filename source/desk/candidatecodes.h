// Every identifier this machine has for each identification item, chosen today or passed over, with
// the codes the identification component derives from it and the facts --explain gives about its
// adapter, file system or key. The support desk's question "which item gives this code?" is a look-up
// in it (kyrtessra-report --match, --compare).
#pragma once

#include "desk/explainfacts.h"
#include "desk/typedcode.h"

#include <QString>
#include <QVector>

class MachineIdentification;

struct CandidateCode
{
    QString item; // "macAddress", "diskId" or "hardwareKey"
    QString selector; // "10", "4" or "80"
    QString source; // "identityAddress", "currentAddress", "fileSystem" or "keyDevice"
    QString identifier; // the raw identifier the codes come from
    QString shortCode; // as the letter writes them
    QString longCode;
    quint32 numericCode = 0;
    bool chosen = false; // the item's codes come from it today
    QString reasonCode;
    QString reason; // why it is chosen today, or why not

    int adapter = -1; // addresses: its interface in the facts' adapters
    int key = -1; // key devices: in the facts' hardwareKeys
    // File systems.
    QString fileSystem;
    QString device;
    QString mountPoint;
    QString diskSource; // as DiskExplanation::source

    // "the identity address 00E04C680001 of enx00e04c680001" and the like: where the code comes from.
    QString origin(const ExplainFacts &facts) const;
};

struct CandidateCodes
{
    ExplainFacts facts;
    QVector<CandidateCode> candidates; // MAC address, disk ID, then hardware key candidates
    int status = 0; // the component's status when a list could not be had

    static CandidateCodes Gather(MachineIdentification &component);

    // The candidates that give code, of any item; only of the item selector when it is not empty.
    QVector<int> find(const TypedCode &code, const QString &selector = QString()) const;

    // "MAC address (10)" and the like.
    static QString itemLabel(const QString &selector);
};

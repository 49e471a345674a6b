#include "desk/candidatecodes.h"

#include "core/identificationitem.h"
#include "core/lettertext.h"
#include "core/machineidentification.h"

#include <QStringList>

#include <vector>

namespace {

QString text(const char *value)
{
    return LetterText::Normalise(QString::fromUtf8(value), LetterText::LineFeeds::Blanked);
}

// The candidates of one item: the count, then the records, again if the list grew.
int enumerate(MachineIdentification &component, uint32_t selector, std::vector<MachineIdCandidate> &records)
{
    records.clear();
    for (int attempt = 0; attempt < 4; ++attempt) {
        uint32_t count = 0;
        const int status = component.EnumerateCandidates(
            selector, records.empty() ? nullptr : records.data(), uint32_t(records.size()), &count);
        if (status == MID_OK) {
            records.resize(count);
            return MID_OK;
        }
        if (status != MID_ERROR_BUFFER_TOO_SMALL)
            return status;
        records.assign(count, MachineIdCandidate());
    }
    return MID_ERROR_BUFFER_TOO_SMALL;
}

void setItem(CandidateCode &candidate, IdentificationItem item)
{
    const IdentificationItemInfo &info = IdentificationItemInfo::of(item);
    candidate.item = QLatin1String(info.jsonKey);
    candidate.selector = QLatin1String(info.selectorText);
}

void explainAddress(const MachineIdCandidate &record, const ExplainFacts &facts, CandidateCode &candidate)
{
    setItem(candidate, IdentificationItem::MacAddress);
    const QString name = text(record.name);
    for (int i = 0; i < facts.adapters.size(); ++i)
        if (facts.adapters[i].name == name)
            candidate.adapter = i;
    const AdapterExplanation *adapter = candidate.adapter < 0 ? nullptr : &facts.adapters[candidate.adapter];
    if (record.source == MID_CANDIDATE_IDENTITY_ADDRESS) {
        candidate.source = QStringLiteral("identityAddress");
        candidate.reasonCode = adapter ? adapter->reasonCode : QStringLiteral("unknown");
        candidate.reason = adapter ? adapter->reason : QStringLiteral("the interface is gone");
        return;
    }
    candidate.source = QStringLiteral("currentAddress");
    if (adapter && !adapter->identityAddress.isEmpty()) {
        // The address in use is never the one that counts when the adapter has an identity address.
        candidate.reasonCode = QStringLiteral("notIdentityAddress");
        candidate.reason = QStringLiteral("the address in use, not the identity address %1 that the MAC code "
                                          "comes from")
                               .arg(adapter->identityAddress);
        return;
    }
    candidate.reasonCode = adapter ? adapter->reasonCode : QStringLiteral("unknown");
    candidate.reason = adapter ? adapter->reason : QStringLiteral("the interface is gone");
}

void explainFileSystem(const MachineIdCandidate &record, const ExplainFacts &facts, CandidateCode &candidate)
{
    setItem(candidate, IdentificationItem::DiskId);
    candidate.source = QStringLiteral("fileSystem");
    candidate.fileSystem = text(record.fileSystem);
    candidate.device = text(record.device);
    candidate.mountPoint = text(record.mountPoint);
    const bool volume = record.diskSource == MID_DISK_SOURCE_VOLUME;
    switch (record.diskSource) {
    case MID_DISK_SOURCE_BY_UUID:
        candidate.diskSource = QStringLiteral("/dev/disk/by-uuid");
        break;
    case MID_DISK_SOURCE_UDEV:
        candidate.diskSource = QStringLiteral("udev database");
        break;
    case MID_DISK_SOURCE_VOLUME:
        candidate.diskSource = QStringLiteral("volume serial number");
        break;
    default:
        break;
    }
    if (candidate.chosen) {
        candidate.reasonCode = QStringLiteral("chosen");
        candidate.reason = facts.disk.found ? facts.disk.reason : QStringLiteral("the disk ID");
    } else if (volume) {
        candidate.reasonCode = QStringLiteral("notSystemVolume");
        candidate.reason = QStringLiteral("not the Windows volume: the disk ID is the serial number of the "
                                          "volume that holds the Windows folder");
    } else {
        candidate.reasonCode = QStringLiteral("notRoot");
        candidate.reason = QStringLiteral("not the root file system: the disk ID is the root file system's "
                                          "UUID");
    }
}

void explainKey(const MachineIdCandidate &record, const ExplainFacts &facts, CandidateCode &candidate)
{
    setItem(candidate, IdentificationItem::HardwareKey);
    candidate.source = QStringLiteral("keyDevice");
    if (int(record.index) < facts.hardwareKeys.size()) {
        candidate.key = int(record.index);
        candidate.reasonCode = facts.hardwareKeys[candidate.key].reasonCode;
        candidate.reason = facts.hardwareKeys[candidate.key].reason;
    } else {
        candidate.reasonCode = QStringLiteral("unknown");
        candidate.reason = QStringLiteral("the key is gone");
    }
}

} // namespace

QString CandidateCode::origin(const ExplainFacts &facts) const
{
    if (source == QLatin1String("identityAddress") || source == QLatin1String("currentAddress")) {
        const QString name = adapter >= 0 ? facts.adapters[adapter].name : QStringLiteral("an interface");
        return source == QLatin1String("identityAddress")
            ? QStringLiteral("%1, its identity address %2").arg(name, identifier)
            : QStringLiteral("%1, its current address %2").arg(name, identifier);
    }
    if (source == QLatin1String("fileSystem")) {
        QStringList where;
        if (!fileSystem.isEmpty())
            where << fileSystem;
        if (!device.isEmpty())
            where << QStringLiteral("on ") + device;
        const QString place = where.join(QLatin1Char(' '));
        const QString mounted = mountPoint.isEmpty() ? QStringLiteral("not mounted")
                                                     : QStringLiteral("mounted at ") + mountPoint;
        return QStringLiteral("%1 %2 (%3)")
            .arg(diskSource == QLatin1String("volume serial number") ? QStringLiteral("volume serial number")
                                                                     : QStringLiteral("file system UUID"),
                identifier, place.isEmpty() ? mounted : place + QStringLiteral(", ") + mounted);
    }
    if (key >= 0) {
        const KeyExplanation &device = facts.hardwareKeys[key];
        return QStringLiteral("USB %1:%2, serial %3")
            .arg(device.vendorId, device.productId,
                device.serial.isEmpty() ? QStringLiteral("none") : device.serial);
    }
    return QStringLiteral("a USB key %1").arg(identifier);
}

CandidateCodes CandidateCodes::Gather(MachineIdentification &component)
{
    CandidateCodes codes;
    codes.facts = ExplainFacts::Gather(component);
    codes.status = codes.facts.status;
    for (uint32_t selector : {uint32_t(MID_SELECTOR_MAC_ADDRESS), uint32_t(MID_SELECTOR_DISK_ID),
             uint32_t(MID_SELECTOR_HARDWARE_KEY)}) {
        std::vector<MachineIdCandidate> records;
        const int status = enumerate(component, selector, records);
        if (status != MID_OK) {
            if (codes.status == MID_OK)
                codes.status = status;
            continue;
        }
        for (const MachineIdCandidate &record : records) {
            CandidateCode candidate;
            candidate.identifier = text(record.identifier);
            if (record.flags & MID_CANDIDATE_CUT)
                candidate.identifier += QStringLiteral("...");
            candidate.numericCode = record.numericCode;
            candidate.shortCode = QString::number(record.numericCode, 16).toUpper();
            candidate.longCode = text(record.textCode).toUpper();
            candidate.chosen = record.flags & MID_CANDIDATE_IS_CHOSEN;
            if (selector == MID_SELECTOR_MAC_ADDRESS)
                explainAddress(record, codes.facts, candidate);
            else if (selector == MID_SELECTOR_DISK_ID)
                explainFileSystem(record, codes.facts, candidate);
            else
                explainKey(record, codes.facts, candidate);
            codes.candidates.append(candidate);
        }
    }
    return codes;
}

QVector<int> CandidateCodes::find(const TypedCode &code, const QString &selector) const
{
    QVector<int> found;
    for (int i = 0; i < candidates.size(); ++i) {
        const CandidateCode &candidate = candidates[i];
        if (!selector.isEmpty() && candidate.selector != selector)
            continue;
        if (code.kind == TypedCode::Kind::Short ? candidate.numericCode == code.numeric
                                                : candidate.longCode == code.code)
            found.append(i);
    }
    return found;
}

QString CandidateCodes::itemLabel(const QString &selector)
{
    const IdentificationItemInfo *info = IdentificationItemInfo::bySelectorText(selector);
    return (info ? *info : IdentificationItemInfo::of(IdentificationItem::HardwareKey)).name();
}

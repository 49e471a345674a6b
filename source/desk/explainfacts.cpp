#include "desk/explainfacts.h"

#include "core/lettertext.h"
#include "core/machineidentification.h"

#include <vector>

namespace {

// Names, serials and paths come from the machine: normalised as every text of the letter is, on one
// line, so nothing in them steers a terminal.
QString text(const char *value)
{
    return LetterText::Normalise(QString::fromUtf8(value), LetterText::LineFeeds::Blanked);
}

QString kindWord(uint32_t kind)
{
    switch (kind) {
    case MID_KIND_ETHERNET:
        return QStringLiteral("ethernet");
    case MID_KIND_WIRELESS:
        return QStringLiteral("wireless");
    case MID_KIND_LOOPBACK:
        return QStringLiteral("loopback");
    case MID_KIND_BRIDGE:
        return QStringLiteral("bridge");
    case MID_KIND_BOND:
        return QStringLiteral("bond");
    case MID_KIND_VLAN:
        return QStringLiteral("vlan");
    case MID_KIND_TUNNEL:
        return QStringLiteral("tunnel");
    case MID_KIND_FILTER:
        return QStringLiteral("filter");
    case MID_KIND_VIRTUAL:
        return QStringLiteral("virtual");
    default:
        return QStringLiteral("other");
    }
}

QString sourceWord(uint32_t source)
{
    switch (source) {
    case MID_IDENTITY_BOND_MEMBER:
        return QStringLiteral("bondMember");
    case MID_IDENTITY_PERMANENT:
        return QStringLiteral("permanent");
    case MID_IDENTITY_CURRENT:
        return QStringLiteral("current");
    default:
        return QString();
    }
}

// Why a passed-over candidate ranks below the chosen one, at the rule that decided.
QString rankedBelowText(const MachineIdAdapter &adapter, const MachineIdAdapter &chosen)
{
    const QString below = QStringLiteral("ranks below %1: ").arg(text(chosen.name));
    switch (adapter.step) {
    case MID_STEP_WIRELESS:
        return below + QStringLiteral("wireless");
    case MID_STEP_FIRMWARE_INDEX:
        if (!(adapter.flags & MID_ADAPTER_HAS_FIRMWARE_INDEX))
            return below + QStringLiteral("no firmware index");
        return below
            + QStringLiteral("firmware index %1 after %2")
                  .arg(adapter.firmwareIndex)
                  .arg(chosen.firmwareIndex);
    case MID_STEP_BUS_LOCATION:
        if (!adapter.busLocation[0])
            return below + QStringLiteral("bus location unknown");
        return below + QStringLiteral("later bus location");
    case MID_STEP_NAME:
        return below + QStringLiteral("name sorts later");
    default:
        return below + QStringLiteral("same place");
    }
}

void explainAdapter(
    const MachineIdAdapter &record, const MachineIdAdapter *chosen, AdapterExplanation &adapter)
{
    adapter.name = text(record.name);
    adapter.kind = kindWord(record.kind);
    adapter.device = record.flags & MID_ADAPTER_DEVICE;
    adapter.bus = text(record.bus);
    adapter.removable = record.flags & MID_ADAPTER_REMOVABLE_FLAG;
    adapter.removableBus = text(record.removableBus);
    adapter.wireless = record.flags & MID_ADAPTER_WIRELESS;
    adapter.hasFirmwareIndex = record.flags & MID_ADAPTER_HAS_FIRMWARE_INDEX;
    adapter.firmwareIndex = record.firmwareIndex;
    adapter.busLocation = text(record.busLocation);
    adapter.identityAddress = text(record.identityAddress);
    adapter.identitySource = sourceWord(record.identitySource);
    adapter.rank = int(record.rank);
    adapter.chosen = record.flags & MID_ADAPTER_IS_CHOSEN;
    switch (record.reason) {
    case MID_ADAPTER_CHOSEN:
        adapter.reasonCode = QStringLiteral("chosen");
        adapter.reason = QStringLiteral("chosen: ranks first; its identity address is the letter's MAC line");
        break;
    case MID_ADAPTER_SOFTWARE:
        adapter.reasonCode = QStringLiteral("software");
        adapter.reason = QStringLiteral("software adapter (%1)").arg(adapter.kind);
        break;
    case MID_ADAPTER_NOT_ETHERNET:
        adapter.reasonCode = QStringLiteral("notEthernet");
        adapter.reason = QStringLiteral("not an Ethernet-type adapter");
        break;
    case MID_ADAPTER_NO_ADDRESS:
        adapter.reasonCode = QStringLiteral("noAddress");
        adapter.reason = QStringLiteral("no hardware address");
        break;
    case MID_ADAPTER_RANDOM_ADDRESS:
        adapter.reasonCode = QStringLiteral("randomAddress");
        adapter.reason = QStringLiteral("locally assigned random address");
        break;
    case MID_ADAPTER_SET_ADDRESS:
        adapter.reasonCode = QStringLiteral("setAddress");
        adapter.reason = QStringLiteral("address set by software, and no permanent address");
        break;
    case MID_ADAPTER_REMOVABLE:
        adapter.reasonCode = QStringLiteral("removable");
        adapter.reason = QStringLiteral("removable (%1)").arg(adapter.removableBus);
        break;
    default:
        adapter.reasonCode = QStringLiteral("rankedBelow");
        adapter.reason = chosen ? rankedBelowText(record, *chosen) : QStringLiteral("ranks below another");
        break;
    }
}

void explainDisk(const MachineIdDisk &record, DiskExplanation &disk)
{
    disk.found = record.found != 0;
    disk.identifier = disk.found ? text(record.identifier) : QString();
    disk.fileSystem = text(record.fileSystem);
    disk.device = text(record.device);
    switch (record.source) {
    case MID_DISK_SOURCE_BY_UUID:
        disk.source = QStringLiteral("/dev/disk/by-uuid");
        break;
    case MID_DISK_SOURCE_UDEV:
        disk.source = QStringLiteral("udev database");
        break;
    case MID_DISK_SOURCE_VOLUME:
        disk.source = QStringLiteral("volume serial number");
        break;
    default:
        break;
    }
    switch (record.reason) {
    case MID_DISK_FOUND:
        disk.reasonCode = QStringLiteral("found");
        disk.reason = record.source == MID_DISK_SOURCE_VOLUME
            ? QStringLiteral("the serial number of the Windows volume %1 (%2)")
                  .arg(disk.device, disk.fileSystem)
            : QStringLiteral("the UUID of the root file system (%1 on %2), found in %3")
                  .arg(disk.fileSystem, disk.device,
                      record.source == MID_DISK_SOURCE_UDEV ? QStringLiteral("udev's database")
                                                            : disk.source);
        break;
    case MID_DISK_NO_ROOT_MOUNT:
        disk.reasonCode = QStringLiteral("noRootMount");
        disk.reason = QStringLiteral("no root file system could be read from /proc/self/mountinfo");
        break;
    case MID_DISK_NOT_BACKED:
        disk.reasonCode = QStringLiteral("notOnDisk");
        disk.reason = QStringLiteral("the root file system is %1, not on a disk").arg(disk.fileSystem);
        break;
    case MID_DISK_NO_DEVICE:
        disk.reasonCode = QStringLiteral("noDevice");
        disk.reason = QStringLiteral("the root file system's device (%1) is not known").arg(disk.device);
        break;
    case MID_DISK_NO_SOURCES:
        disk.reasonCode = QStringLiteral("noUuidSources");
        disk.reason = QStringLiteral("no udev database and no /dev/disk/by-uuid");
        break;
    case MID_DISK_NO_UUID:
        disk.reasonCode = QStringLiteral("noUuid");
        disk.reason = QStringLiteral("neither /dev/disk/by-uuid nor the udev database names the root "
                                     "file system's device (%1)")
                          .arg(disk.device);
        break;
    default:
        disk.reasonCode = QStringLiteral("noVolume");
        disk.reason = QStringLiteral("the serial number of the Windows volume could not be read");
        break;
    }
}

QString hex4(uint16_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Asks a counted list of the component: the count, then the records, again if the list grew.
template <typename Record, typename Enumerate>
int enumerateAll(Enumerate enumerate, std::vector<Record> &records)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        uint32_t count = 0;
        int status = enumerate(records.empty() ? nullptr : records.data(), uint32_t(records.size()), &count);
        if (status == MID_OK) {
            records.resize(count);
            return MID_OK;
        }
        if (status != MID_ERROR_BUFFER_TOO_SMALL)
            return status;
        records.assign(count, Record());
    }
    return MID_ERROR_BUFFER_TOO_SMALL;
}

} // namespace

ExplainFacts ExplainFacts::Gather(MachineIdentification &component)
{
    ExplainFacts facts;

    std::vector<MachineIdAdapter> adapters;
    int status = enumerateAll<MachineIdAdapter>(
        [&](MachineIdAdapter *list, uint32_t capacity, uint32_t *count) {
            return component.EnumerateAdapters(list, capacity, count);
        },
        adapters);
    if (status != MID_OK) {
        facts.status = status;
        adapters.clear();
    }
    const MachineIdAdapter *chosen = nullptr;
    for (const MachineIdAdapter &record : adapters) {
        if (record.flags & MID_ADAPTER_IS_CHOSEN)
            chosen = &record;
        if (record.flags & MID_ADAPTER_CANDIDATE)
            ++facts.candidates;
    }
    for (const MachineIdAdapter &record : adapters) {
        AdapterExplanation adapter;
        explainAdapter(record, chosen, adapter);
        facts.adapters.append(adapter);
    }
    if (chosen)
        facts.macAddress = text(chosen->identityAddress);

    MachineIdDisk disk = {};
    status = component.ExplainDisk(&disk);
    if (status != MID_OK && facts.status == MID_OK)
        facts.status = status;
    explainDisk(disk, facts.disk);

    std::vector<MachineIdKeyDevice> keys;
    status = enumerateAll<MachineIdKeyDevice>(
        [&](MachineIdKeyDevice *list, uint32_t capacity, uint32_t *count) {
            return component.EnumerateKeyDevices(list, capacity, count);
        },
        keys);
    if (status != MID_OK) {
        if (facts.status == MID_OK)
            facts.status = status;
        keys.clear();
    }
    for (const MachineIdKeyDevice &record : keys) {
        KeyExplanation key;
        key.vendorId = hex4(record.vendorId);
        key.productId = hex4(record.productId);
        key.serial = text(record.serial);
        if (record.flags & MID_KEY_SERIAL_CUT)
            key.serial += QStringLiteral("...");
        // The letter is refused with more than one key attached (Report::Prepare).
        key.counts = keys.size() == 1;
        key.reasonCode = key.counts ? QStringLiteral("counts") : QStringLiteral("surplus");
        key.reason = key.counts
            ? QStringLiteral("the letter's hardware key code comes from this key")
            : QStringLiteral("one of %1 keys attached: no letter is written until only one is")
                  .arg(keys.size());
        facts.hardwareKeys.append(key);
    }
    return facts;
}

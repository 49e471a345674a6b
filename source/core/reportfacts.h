// Everything the letter, the JSON object and the explanation show, gathered once: the settings, the
// codes and the machine's facts. Each of those is a rendering of this one value, so they cannot
// disagree. Every text in it is normalised (LetterText::Normalise) when it is gathered.
#pragma once

#include "core/identificationitem.h"
#include "core/productslist.h"
#include "core/reportsettings.h"

#include <QString>
#include <QStringList>
#include <QVector>

class LockingCode;
class SystemProbes;

// One identification item as the letter shows it.
struct LockingCodeFacts
{
    QString selector; // "80", "4" or "10"; empty where its selection failed
    QString longCode;
    QString shortCode;
    bool found = false; // found on this machine and its codes asked for
};

struct ReportFacts
{
    // What to gather: the codes alone (all the short letter shows, without asking the machine
    // anything more), or the machine's facts too (the full letter, the JSON object).
    enum class Scope
    {
        Codes,
        Machine
    };

    ReportSettings settings;
    Scope scope = Scope::Codes;

    QString hostName;
    LockingCodeFacts hardwareKey;
    LockingCodeFacts diskId;
    LockingCodeFacts macAddressCode;

    // The item's codes, by the item.
    const LockingCodeFacts &item(IdentificationItem which) const;
    LockingCodeFacts &item(IdentificationItem which);

    // Scope::Machine only.
    QString macAddress; // the chosen adapter's identity address, as the letter's MAC line
    bool addressesKnown = false; // false: the letter says "Unknown IP address."
    // The probes could not look at the machine (descriptors or memory ran out): no letter is given.
    bool couldNotLook = false;
    QString ipv4;
    QString ipv6;
    QString osName;
    QString osVersion;
    QString architecture;
    QString applicationVersion;
    QVector<InstalledProduct> products; // each on one line, in the letter's order
    bool productsError = false; // the products file could not be read: products is empty

    // Asks codes (after a successful Init) and probes in the letter's order and normalises every
    // text. Scope::Codes asks neither the probes nor the component again.
    static ReportFacts Gather(
        const ReportSettings &settings, const LockingCode &codes, SystemProbes &probes, Scope scope);

    // Normalises every text in place, each product's name and version to one line, and puts the
    // products in the letter's order (by the UTF-16 code units of "name version"). Gather does this;
    // it is public for facts put together elsewhere.
    void Normalise();

    // The letter's product lines: "\n<name> <version>" each, or the error line alone.
    QStringList ProductLines() const;
    // The same lines appended to text, one after the other, with no string of their own.
    void AppendProductLines(QString &text) const;

    // The line that stands for a products file that cannot be read.
    static QString ProductsErrorLine();
};

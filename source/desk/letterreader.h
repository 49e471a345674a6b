// Reads an earlier licence request letter back into what it says about the machine: as Save wrote
// it (CR LF, the ANSI code page), as UTF-8 or UTF-16 with a byte-order mark, or as a mail program
// or a ticket form delivered it (line-end blanks dropped, runs of blanks collapsed, no-break spaces,
// "> " quoting of any depth, lines wrapped at 72 or 76 columns, a format=flowed line joined with the
// next or shown unjoined, typographic apostrophes, HTML character references, zero-width spaces),
// in its full or its short form. It only reads the bytes it is given.
#pragma once

#include "core/identificationitem.h"
#include "core/productslist.h"
#include "desk/letterproducts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class LetterReader
{
public:
    enum class Form
    {
        Full, // the whole letter, with all three items
        Table, // the short letter's table of the selected items
        SingleCode // the short letter of one code
    };

    // One identification item as the letter shows it. Every text is Simplified, so a letter that a
    // mail program reflowed reads the same as the saved one; compare with Simplified(today's text).
    // Controls in a text are blanks, as in every text the letter shows (LetterText::Normalise).
    struct Item
    {
        bool listed = false; // the letter has a row for this item, or its single code
        QString selector; // between the row's parentheses: "80", "4", "10", or empty
        bool longShown = false; // false: "N/A" in its place, or not listed
        QString longCode;
        bool shortShown = false;
        QString shortCode;
        // Form::SingleCode: the one code, of a kind the letter does not say (long or short);
        // longShown and shortShown are then false.
        QString singleCode;
        // What follows the code in its row (or the single code on its line), such as a sender's
        // "<- new network card": never part of a code.
        QString note;
    };

    struct Letter
    {
        Form form = Form::Full;
        int line = 0; // the text's line that opens the letter, from 1
        Item hardwareKey;
        Item diskId;
        Item macAddressCode;

        const Item &item(IdentificationItem which) const;
        Item &item(IdentificationItem which);

        // Form::Full only; Simplified like the codes.
        QString hostName;
        QString macAddress; // the "MAC  address" line
        bool addressesKnown = false; // false: "Unknown IP address."
        QString ipv4;
        QString ipv6;
        QString osName;
        QString osVersion; // as the letter has it, an added " (…)" build number included
        QString architecture;
        QString applicationVersion;
        // "name version", each as the letter lists it; split where the version seems to begin (see
        // SplitProductLine) as products.at(i).
        LetterProducts products;
        bool productsError = false; // the letter says the products file could not be read
    };

    // Reads bytes (at most platform::MaxReadFileBytes) into letter. False when they are not a
    // letter: errorText then says at which line of the text which line of the letter was expected,
    // and letter is left default.
    // Only the first line that opens a letter counts; ReadAll reads every letter.
    static bool Read(const QByteArray &bytes, Letter &letter, QString &errorText);

    // Every letter of a text that holds several (a mailbox, a thread with the letter quoted, two
    // letters pasted into one ticket), in the text's order.
    struct Reading
    {
        QVector<Letter> letters;
        // One text per line that opens a letter that cannot be read: "line N: …", as errorText.
        QStringList refused;
    };
    // False when not one letter can be read: errorText then says why, as Read's does (the first
    // refusal's reason, where a letter was opened).
    static bool ReadAll(const QByteArray &bytes, Reading &reading, QString &errorText);

    // The form in the desk's reports: "the full letter", "the short letter's table", "the short
    // letter's single code".
    static QString FormText(Form form);

    // The text of bytes: by its byte-order mark UTF-8 or UTF-16 (LE or BE); else UTF-8 when it is
    // valid UTF-8; else the locale's 8-bit code page, or windows-1252 where the locale's is UTF-8.
    static QString Decode(const QByteArray &bytes);

    // text with no-break spaces and tabs made blanks, each run of blanks made one, and no blank at
    // either end; typographic apostrophes (U+2018, U+2019, U+02BC) read as "'", and the zero-width
    // space, the word joiner and the byte-order mark left out, since a reader sees none of them:
    // the form every text of a Letter has.
    static QString Simplified(const QString &text);

    // An operating system version without the build number that a newer program adds at its end
    // (" (…)"), so versions from letters of different program versions compare.
    static QString VersionWithoutBuild(const QString &version);

    // A product line split into name and version: the version begins at the first word after the
    // first that starts with a digit ("Beta Analyzer 2.0 SP1": "Beta Analyzer", "2.0 SP1"), or is
    // the last word when none does. A caller that knows a product's name should rather test whether
    // the line begins with that name and a blank.
    static InstalledProduct SplitProductLine(const QString &line);

private:
    LetterReader() = delete;
};

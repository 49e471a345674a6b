// Two letters of one customer set side by side, without this machine: which codes are the same in
// the newer letter, and for two full letters the host name, the system lines and the products.
// kyrtessra-report --compare OLD --with NEW shows it.
#pragma once

#include "desk/letterreader.h"

#include <QString>
#include <QVector>

struct LetterPair
{
    enum class Status
    {
        NotInLetters, // neither letter shows this item
        NotInOld,
        NotInNew,
        Same,
        Changed
    };

    struct Item
    {
        QString item; // "hardwareKey", "diskId" or "macAddress"
        QString selector; // "80", "4" or "10", as the letters' rows have it
        Status status = Status::NotInLetters;
        LetterReader::Item older;
        LetterReader::Item newer;
    };

    struct Line
    {
        QString older;
        QString newer;
        bool same() const { return older == newer; }
    };

    struct ProductChange
    {
        QString name;
        QString oldVersion; // empty for an added product
        QString newVersion; // empty for a removed one
    };

    LetterReader::Form oldForm = LetterReader::Form::Full;
    LetterReader::Form newForm = LetterReader::Form::Full;
    QVector<Item> items; // hardware key, disk ID, MAC address

    // Both letters full only.
    bool bothFull = false;
    Line hostName;
    Line osName;
    Line osVersion; // without an added build number
    Line architecture;
    Line applicationVersion;
    QVector<ProductChange> added;
    QVector<ProductChange> removed;
    QVector<ProductChange> otherVersion;
    bool oldProductsError = false;
    bool newProductsError = false;

    static LetterPair Compare(const LetterReader::Letter &older, const LetterReader::Letter &newer);

    // Whether every code that both letters show is the same.
    bool codesSame() const;
    int changedCount() const;
    int comparedCount() const; // the items both letters show

    // Whether two code texts of a letter are one code: locking codes as a person passes them on
    // (TypedCode), the texts that stand for none ("No hardware key") as written.
    static bool SameCode(const QString &a, const QString &b);
    static QString statusWord(Status status);
};

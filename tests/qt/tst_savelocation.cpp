// Where Save proposes to put the letter: a file name that every file system the program runs on takes
// as it stands, made from a text with the host name in it. Each name is also created in a temporary
// folder, so the system itself says whether it keeps the name (under Wine, Windows' rules).
#include "core/savelocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSaveLocation : public QObject
{
    Q_OBJECT

private slots:
    void fileName_data();
    void fileName();
    void longNamesCutBetweenCharacters_data();
    void longNamesCutBetweenCharacters();

private:
    // Creates name in a fresh temporary folder: whether the system kept it under that very name.
    static bool storedAsIs(const QString &name, QString &problem);
};

bool TestSaveLocation::storedAsIs(const QString &name, QString &problem)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        problem = QStringLiteral("no temporary folder");
        return false;
    }
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        problem = file.errorString();
        return false;
    }
    file.write("x");
    file.close();
    const QStringList stored = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (stored != QStringList {name}) {
        problem = QStringLiteral("stored as: ") + stored.join(QStringLiteral(" | "));
        return false;
    }
    return true;
}

void TestSaveLocation::fileName_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("host name") << QStringLiteral("Licence request WS-0417") << QStringLiteral("Licence request WS-0417.txt");
    QTest::newRow("host name with its domain") << QStringLiteral("Licence request ws-0417.corp.example")
                                               << QStringLiteral("Licence request ws-0417.corp.example.txt");
    QTest::newRow("characters Windows refuses")
        << QStringLiteral("Licence request a<b>c:d\"e/f\\g|h?i*j") << QStringLiteral("Licence request a_b_c_d_e_f_g_h_i_j.txt");
    QTest::newRow("control characters")
        << QStringLiteral("Licence\trequest\nWS\u0001\u007f\u0085\u2028") << QStringLiteral("Licence_request_WS____.txt");
    QTest::newRow("right-to-left override") << QStringLiteral("Licence request \u202etxt.exe")
                                            << QStringLiteral("Licence request _txt.exe.txt");
    QTest::newRow("trailing full stops and blanks") << QStringLiteral("Licence request pc. . ")
                                                    << QStringLiteral("Licence request pc.txt");
    QTest::newRow("leading blanks and full stop") << QStringLiteral("  .hidden") << QStringLiteral("hidden.txt");
    QTest::newRow("empty host name") << QStringLiteral("Licence request ") << QStringLiteral("Licence request.txt");
    QTest::newRow("nothing left") << QStringLiteral(" . ") << QStringLiteral("_.txt");
    QTest::newRow("device CON") << QStringLiteral("CON") << QStringLiteral("CON_.txt");
    QTest::newRow("device nul, with a suffix") << QStringLiteral("nul.tar") << QStringLiteral("nul_.tar.txt");
    QTest::newRow("device COM1, blanks before the suffix") << QStringLiteral("COM1 .x") << QStringLiteral("COM1 _.x.txt");
    QTest::newRow("device LPT with superscript one") << QStringLiteral("LPT\u00b9") << QStringLiteral("LPT\u00b9_.txt");
    QTest::newRow("device CONOUT$") << QStringLiteral("conout$") << QStringLiteral("conout$_.txt");
    QTest::newRow("not a device: COM10") << QStringLiteral("COM10") << QStringLiteral("COM10.txt");
    QTest::newRow("not a device: CONSOLE") << QStringLiteral("CONSOLE") << QStringLiteral("CONSOLE.txt");
    QTest::newRow("not a device: the prefix") << QStringLiteral("Licence request CON") << QStringLiteral("Licence request CON.txt");
    QTest::newRow("255 characters") << QString(251, QLatin1Char('a')) << QString(251, QLatin1Char('a')) + QStringLiteral(".txt");
    QTest::newRow("256 characters, cut") << QString(252, QLatin1Char('a')) << QString(251, QLatin1Char('a')) + QStringLiteral(".txt");
    QTest::newRow("cut before blanks") << QString(249, QLatin1Char('a')) + QStringLiteral("  b")
                                       << QString(249, QLatin1Char('a')) + QStringLiteral(".txt");
    QTest::newRow("letters outside ASCII") << QStringLiteral("Lizenzanfrage \u00c9cole-\u0141\u00f3d\u017a")
                                           << QStringLiteral("Lizenzanfrage \u00c9cole-\u0141\u00f3d\u017a.txt");
    // clang-format on
}

void TestSaveLocation::fileName()
{
    QFETCH(QString, stem);
    QFETCH(QString, expected);

    const QString name = SaveLocation::FileName(stem, QStringLiteral(".txt"));
    QCOMPARE(name, expected);
    QString problem;
    QVERIFY2(storedAsIs(name, problem), qPrintable(problem));
}

void TestSaveLocation::longNamesCutBetweenCharacters_data()
{
    QTest::addColumn<QString>("unit");
    QTest::newRow("two bytes in UTF-8") << QStringLiteral("\u00e9");
    QTest::newRow("three bytes in UTF-8") << QStringLiteral("\u4e2d");
    QTest::newRow("surrogate pair, four bytes") << QStringLiteral("\U0001F511");
    QTest::newRow("pair after one unit") << QStringLiteral("a\U0001F511");
}

// However the system encodes names, the longest name that fits, never half a character. (UTF-8 counts
// on Windows too: under Wine the name is stored on a Linux file system.)
void TestSaveLocation::longNamesCutBetweenCharacters()
{
    QFETCH(QString, unit);
    const QString stem = unit.repeated(300);
    const QString name = SaveLocation::FileName(stem, QStringLiteral(".txt"));
    QVERIFY(name.endsWith(QStringLiteral(".txt")));
    const QString kept = name.chopped(4);
    QVERIFY(!kept.isEmpty());
    QVERIFY(stem.startsWith(kept));
    QVERIFY(!kept.at(kept.size() - 1).isHighSurrogate());
    QVERIFY(name.size() <= SaveLocation::MaxNameLength);
    QVERIFY(name.toUtf8().size() <= SaveLocation::MaxNameLength);
    QVERIFY(QFile::encodeName(name).size() <= SaveLocation::MaxNameLength);
    // One character more would not fit.
    const int next = stem.at(kept.size()).isHighSurrogate() ? 2 : 1;
    const QString longer = stem.left(kept.size() + next) + QStringLiteral(".txt");
    QVERIFY(longer.size() > SaveLocation::MaxNameLength
        || longer.toUtf8().size() > SaveLocation::MaxNameLength
        || QFile::encodeName(longer).size() > SaveLocation::MaxNameLength);
    QString problem;
    QVERIFY2(storedAsIs(name, problem), qPrintable(problem));
}

QTEST_MAIN(TestSaveLocation)
#include "tst_savelocation.moc"

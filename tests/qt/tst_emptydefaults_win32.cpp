// Setting defaults from a string table whose texts are empty: LoadStringW answers 0 for an empty
// string as for a missing one, yet an empty text is a default like any other. An empty flag text
// switches the flag on, and an empty recipient stays empty. This program carries its own string
// table (tests/wine/tst_emptydefaults_win32.rc).
#include "core/reportsettings.h"

#include <QTemporaryDir>
#include <QTest>

class TestEmptyDefaultsWin32 : public QObject
{
    Q_OBJECT

private slots:
    void emptyTextsAreDefaults();
    void recipientStaysEmptyWithoutSettingsFile();
};

void TestEmptyDefaultsWin32::emptyTextsAreDefaults()
{
    ReportSettings settings;
    Settings::LoadDefaults(settings, Settings::resourceStringLoader());
    // Each field's initial value is the opposite of what its string gives.
    QCOMPARE(settings.fullMode, false);
    QCOMPARE(settings.longLockingCodes, true);
    QCOMPARE(settings.shortLockingCodes, true);
    QCOMPARE(settings.diskId, true);
    QCOMPARE(settings.macAddress, false);
    QCOMPARE(settings.idKey, true);
    QCOMPARE(settings.sendMail, true);
    QVERIFY(!settings.mailTo.isNull());
    QCOMPARE(settings.mailTo, QLatin1String(""));
}

void TestEmptyDefaultsWin32::recipientStaysEmptyWithoutSettingsFile()
{
    ReportSettings settings;
    Settings::LoadDefaults(settings, Settings::resourceStringLoader());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // No file: nothing turns the empty recipient into the placeholder.
    Settings::ReadSettingsFile(settings, folder.filePath(QStringLiteral("KyrTessra.tcf")));
    QCOMPARE(settings.mailTo, QLatin1String(""));
}

QTEST_GUILESS_MAIN(TestEmptyDefaultsWin32)
#include "tst_emptydefaults_win32.moc"

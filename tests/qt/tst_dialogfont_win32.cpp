// The dialog's texts on Windows' own platform plugin, under Wine too: each label and button is drawn
// in the face GDI draws for the dialog font. Wine's prefixes may lack its own fonts (Tahoma, which
// "MS Shell Dlg 2" names); the toolkit, which matches families in its own list, then took the first
// family it knew, a serif one, where GDI takes a sans-serif face.
#include "dialog/kyrtessra.h"
#include "testsupport.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <windows.h>

namespace {

// The face GDI selects for a family at the normal weight.
QString gdiFace(const QString &family)
{
    LOGFONTW request {};
    request.lfCharSet = DEFAULT_CHARSET;
    request.lfWeight = FW_NORMAL;
    const std::wstring name = family.toStdWString();
    wcsncpy(request.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&request);
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(screen, LF_FACESIZE, face);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    return QString::fromWCharArray(face);
}

} // namespace

class DialogFontTest : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        // Windows' platform and its font list, not the offscreen one's fonts from a folder.
        qputenv("QT_QPA_PLATFORM", "windows");
    }

private slots:
    void textsInDrawnFace();
};

void DialogFontTest::textsInDrawnFace()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    TestMachine machine;
    bool show = false;
    KyrTessra dialog(show, machine.services());
    QVERIFY(show);
    const QString family = QApplication::font().family();
    const QString expected = gdiFace(family);
    QVERIFY2(!expected.isEmpty(), qPrintable(family));
    for (QWidget *widget : {static_cast<QWidget *>(dialog.textLabel1),
             static_cast<QWidget *>(dialog.textLabel1_2), static_cast<QWidget *>(dialog.m_vendorInfo),
             static_cast<QWidget *>(dialog.m_savePB), static_cast<QWidget *>(dialog.m_OKPB)}) {
        const QString drawn = QFontInfo(widget->font()).family();
        // The family itself where the toolkit has it (on Windows "MS Shell Dlg 2"), else GDI's face.
        QVERIFY2(drawn == family || drawn == expected,
            qPrintable(QStringLiteral("%1: %2 drawn in %3, GDI draws %4")
                           .arg(widget->objectName(), family, drawn, expected)));
    }
}

QTEST_MAIN(DialogFontTest)
#include "tst_dialogfont_win32.moc"

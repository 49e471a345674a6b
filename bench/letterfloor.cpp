// The floor of the start-up benchmarks: the program's own form holding a finished letter, read from a
// file (as kyrtessra-report --output writes it: the locale's code page, CR LF or LF line ends), with
// nothing gathered or composed. What the program takes beyond it is the cost of finding
// and writing the letter, and of its checks before the toolkit starts.
#include "dialog/kyrtessra.h"
#include "dialog/kyrtessrabase.h"
#include "dialog/rundialog.h"

#include <QApplication>
#include <QFile>

namespace {

class Floor : public KYRTessraBase
{
public:
    void OnMailText() override { }
    void OnSaveText() override { }
};

} // namespace

int main(int argc, char *argv[])
{
    // Read before the toolkit starts, as the program finds its letter before it does.
    QByteArray letter;
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly))
            letter = file.readAll();
    }
    int toolkitArgc = 1;
    prepareHighDpiScaling();
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication application(toolkitArgc, argv);
    Floor floor;
    // The letter's own font, chosen as the program chooses it: the same faces are loaded.
    KyrTessra::SetLetterFont(*floor.m_text);
    floor.m_text->setPlainText(QString::fromLocal8Bit(letter.replace("\r\n", "\n")));
    floor.show();
    return application.exec();
}

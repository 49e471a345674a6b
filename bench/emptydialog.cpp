// The yardstick for the start-up benchmark: an empty dialog with the program's title and size, so
// the difference to the program is what the program does before it shows its window.
#include <QApplication>
#include <QDialog>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    QDialog dialog;
    dialog.setWindowTitle(arguments.value(1, QStringLiteral("KYRTessra")));
    dialog.setFixedSize(
        arguments.value(2, QStringLiteral("617")).toInt(), arguments.value(3, QStringLiteral("525")).toInt());
    dialog.show();
    return application.exec();
}

// The yardstick for the companion's start-up benchmark: an empty QCoreApplication that prints one
// line, so the difference to kyrtessra-report is what the companion does before its letter is out.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    std::fputs("\n", stdout);
    return 0;
}

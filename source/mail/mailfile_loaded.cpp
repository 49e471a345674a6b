// Mail reading in the companion: the module beside the executable, loaded the first time a mail file
// is read and kept until the end.
#include "mail/mailfile_gmime.h"

#include "platform/platform.h"

#include <QFileInfo>
#include <QLibrary>

namespace MailFile {

namespace {

struct Module
{
    ReadEntry read = nullptr;
    QString problem; // why there is no read
};

const Module &LoadedModule()
{
    static const Module module = [] {
        Module loaded;
        // The executable's own folder, links resolved: the module is installed beside it, and built
        // beside it in the build tree; nothing from the environment decides where.
        const QString path = QFileInfo(QString::fromStdU16String(platform::ExecutablePath())).absolutePath()
            + QLatin1Char('/') + QLatin1String(ModuleFileName);
        QLibrary library(path);
        if (!library.load()) {
            loaded.problem = QStringLiteral("a mail file, whose reader %1 could not be loaded: %2")
                                 .arg(path, library.errorString());
            return loaded;
        }
        loaded.read = reinterpret_cast<ReadEntry>(library.resolve(ReadEntryName));
        if (!loaded.read) {
            loaded.problem = QStringLiteral("a mail file, whose reader %1 is of another build").arg(path);
        }
        return loaded;
    }();
    return module;
}

} // namespace

bool Supported()
{
    return true;
}

bool Read(const QByteArray &bytes, Kind kind, QVector<Message> &messages, QString &problem)
{
    messages.clear();
    const Module &module = LoadedModule();
    if (!module.read) {
        problem = module.problem;
        return false;
    }
    return module.read(bytes, int(kind), messages, problem);
}

} // namespace MailFile

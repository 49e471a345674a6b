// An image-format plugin that reads nothing and records that it was loaded: a test of which reads
// make Qt load every installed image plugin, whatever plugins this machine has.
#include <QImageIOPlugin>

class RecordingImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "recordingimageplugin.json")

public:
    RecordingImagePlugin() { qputenv("KYRTESSRA_RECORDING_IMAGE_PLUGIN", "loaded"); }

    Capabilities capabilities(QIODevice *, const QByteArray &) const override { return {}; }
    QImageIOHandler *create(QIODevice *, const QByteArray &) const override { return nullptr; }
};

#include "recordingimageplugin.moc"

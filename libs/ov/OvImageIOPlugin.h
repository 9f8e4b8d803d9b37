#pragma once
// Makes the formats Qt lacks (PCX and Sun raster, TGA and GIF writing, every
// TGA kind) available to every QImageReader/QImageWriter in the program.
#include <QImageIOPlugin>

namespace ov {

class OvImageIOPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "OvImageFormats.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format = QByteArray()) const override;
};

} // namespace ov

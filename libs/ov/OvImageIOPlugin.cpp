#include "OvImageIOPlugin.h"

#include "OvImageIOHandler.h"

namespace ov {

QImageIOPlugin::Capabilities OvImageIOPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    static const QByteArray ours[] = {"pcx", "ras", "tga"};
    Capabilities caps;
    if (format.isEmpty()) {
        // Content detection: only the formats we read.
        for (const QByteArray &f : ours)
            if (device && device->isReadable() && OvImageIOHandler::canRead(device, f))
                return CanRead;
        return caps;
    }
    const QByteArray f = format.toLower();
    const bool known = f == "pcx" || f == "ras" || f == "tga" || f == "gif";
    if (!known)
        return caps;
    if (f != "gif" && (!device || (device->isReadable() && OvImageIOHandler::canRead(device, f))))
        caps |= CanRead;
    if (!device || device->isWritable())
        caps |= CanWrite;
    return caps;
}

QImageIOHandler *OvImageIOPlugin::create(QIODevice *device, const QByteArray &format) const
{
    QByteArray f = format.toLower();
    if (f.isEmpty()) {
        for (const char *candidate : {"pcx", "ras", "tga"})
            if (OvImageIOHandler::canRead(device, candidate))
                f = candidate;
    }
    auto *handler = new OvImageIOHandler(f);
    handler->setDevice(device);
    handler->setFormat(f);
    return handler;
}

} // namespace ov

#include "OvImageIOPlugin.h"

#include "OvImageIOHandler.h"

namespace ov {

QImageIOPlugin::Capabilities OvImageIOPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    // Plain text, not QByteArray: a constant is never torn down under a thread saving at program end.
    static constexpr const char *ours[] = {"pcx", "ras", "tga"};
    Capabilities caps;
    if (format.isEmpty()) {
        // Content detection: only the formats we read.
        for (const char *f : ours)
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

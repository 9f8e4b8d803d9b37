#include "OvImageIOHandler.h"

#include "GifEncoder.h"
#include "PcxCodec.h"
#include "PictureDecoder.h"
#include "PictureStream.h"
#include "QtImageBridge.h"
#include "RasCodec.h"
#include "TgaCodec.h"

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QVariant>

namespace ov {

bool OvImageIOHandler::canRead(QIODevice *device, const QByteArray &format)
{
    // The decoder reads at random (PictureStream): a pipe or a socket is not read.
    if (!device || device->isSequential())
        return false;
    const QByteArray head = device->peek(128);
    const PictureHeader::Format found =
        PictureHeader::sniff(reinterpret_cast<const uchar *>(head.constData()), size_t(head.size()));
    // GIF is read by Qt itself.
    return found != PictureHeader::Format::Gif && format == PictureHeader::suffix(found)
           && (format == "pcx" || format == "ras" || format == "tga");
}

bool OvImageIOHandler::canRead() const
{
    if (!canRead(device(), m_format))
        return false;
    setFormat(m_format);
    return true;
}

bool OvImageIOHandler::read(QImage *image)
{
    // The decoder reads at random (PictureStream): a pipe or a socket is not read.
    if (!device() || device()->isSequential() || !image)
        return false;
    // The program's bounded decoder, which reads these formats with readers of its own.
    PictureDecoder::Result result = PictureDecoder::read(*device(), PictureDecoder::Options());
    if (!result.ok())
        return false;
    *image = std::move(result.image);
    return true;
}

bool OvImageIOHandler::supportsOption(ImageOption option) const
{
    return option == Size;
}

QVariant OvImageIOHandler::option(ImageOption option) const
{
    if (option != Size || !device())
        return {};
    // The size the format's own header gives, read from where the picture begins.
    const qint64 at = device()->pos();
    PictureStream stream(*device());
    const PictureHeader header = PictureHeader::read(stream);
    device()->seek(at);
    return header.readable() ? QVariant(header.size()) : QVariant();
}

bool OvImageIOHandler::write(const QImage &image)
{
    Image img;
    if (!device() || !imageFromQImage(image, img))
        return false;
    QByteArray bytes;
    if (m_format == "pcx")
        bytes = PcxCodec::encode(img);
    else if (m_format == "ras")
        bytes = RasCodec::encode(img);
    else if (m_format == "tga")
        bytes = TgaCodec::encode(img);
    else if (m_format == "gif")
        bytes = GifEncoder::encode(img);
    return !bytes.isEmpty() && device()->write(bytes) == bytes.size();
}

} // namespace ov

#include "OvImageIOHandler.h"

#include "ByteReader.h"
#include "GifEncoder.h"
#include "ImageFile.h"
#include "PcxCodec.h"
#include "QtImageBridge.h"
#include "RasCodec.h"
#include "TgaCodec.h"

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QVariant>

#include <climits>

namespace ov {

bool OvImageIOHandler::canRead(QIODevice *device, const QByteArray &format)
{
    if (!device)
        return false;
    const QByteArray head = device->peek(128);
    const auto *d = reinterpret_cast<const uint8_t *>(head.constData());
    const size_t n = size_t(head.size());
    if (format == "pcx")
        return PcxCodec::looksLike(d, n);
    if (format == "ras")
        return RasCodec::looksLike(d, n);
    if (format == "tga")
        return TgaCodec::looksLike(d, n) && ImageFile::sniff(d, n) == FileFormat::Tga;
    return false; // GIF is read by Qt itself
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
    if (!device() || !image)
        return false;
    const QByteArray bytes = device()->readAll();
    if (bytes.size() > ImageFile::kMaxFileBytes)
        return false;
    const auto *d = reinterpret_cast<const uint8_t *>(bytes.constData());
    const size_t n = size_t(bytes.size());
    Image img;
    bool ok = false;
    if (m_format == "pcx")
        ok = PcxCodec::decode(d, n, img);
    else if (m_format == "ras")
        ok = RasCodec::decode(d, n, img);
    else if (m_format == "tga")
        ok = TgaCodec::decode(d, n, img);
    if (!ok)
        return false;
    QImage q = qimageFromImage(img);
    if (q.isNull())
        return false;
    *image = q;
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
    const QByteArray head = device()->peek(18);
    const auto *d = reinterpret_cast<const uint8_t *>(head.constData());
    if (head.size() < 18)
        return {};
    if (m_format == "pcx")
        return QSize(ByteReader::le16(d + 8) - ByteReader::le16(d + 4) + 1,
                     ByteReader::le16(d + 10) - ByteReader::le16(d + 6) + 1);
    if (m_format == "ras")
        return QSize(int(qMin<uint32_t>(ByteReader::be32(d + 4), INT_MAX)), int(qMin<uint32_t>(ByteReader::be32(d + 8), INT_MAX)));
    if (m_format == "tga")
        return QSize(ByteReader::le16(d + 12), ByteReader::le16(d + 14));
    return {};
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

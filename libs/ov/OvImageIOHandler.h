#pragma once
// Qt image handler over the library's own codecs.
#include <QImageIOHandler>

namespace ov {

class OvImageIOHandler : public QImageIOHandler {
public:
    explicit OvImageIOHandler(const QByteArray &format) : m_format(format) {}

    // The device's next bytes are a picture of this format that we decode.
    static bool canRead(QIODevice *device, const QByteArray &format);

    bool canRead() const override;
    bool read(QImage *image) override;
    bool write(const QImage &image) override;
    // The size its header announces, read before anything is decoded.
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

private:
    QByteArray m_format;
};

} // namespace ov

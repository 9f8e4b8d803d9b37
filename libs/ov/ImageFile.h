#pragma once
// Picture files: format by extension for writing, by content for reading.
#include "FreshFile.h"
#include "Image.h"

#include <QByteArray>

#include <string>

namespace ov {

enum class FileFormat { Unknown, Jpg, Bmp, Png, Tif, Tga, Pcx, Ras, Gif };

class ImageFile {
public:
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30; // what a file written may take

    static FileFormat formatForPath(const char *path);
    static FileFormat sniff(const uint8_t *data, size_t size);

    // Through the program's bounded decoder, whole pictures only: the bytes, or the file at path
    // (read through its bounded stream, never whole).
    static bool decode(const QByteArray &bytes, Image &out);
    static bool load(const char *path, Image &out);
    static QByteArray encode(const Image &image, FileFormat format);

    // Writes beside path and gives it the name as claim allows (FreshFile): a failure leaves no
    // partial picture and an existing file intact. 0 written, -2 the disk is full (no space,
    // quota or file size limit), -3 this account may not write there, -4 another file keeps the
    // name (another account's, or every free name after it taken), -1 any other failure. taken:
    // when given, the path the picture took.
    static int writeFileReplacing(const char *path, const QByteArray &bytes,
                                  FreshFile::Durability durability = FreshFile::Durability::Synced,
                                  FreshFile::Claim claim = FreshFile::Claim::Replace, std::string *taken = nullptr);
    // As writeFileReplacing, a colour image as a 24-bit BMP written from its rows as they are
    // (the format's rows are the image's, blue first, bottom row first); false for any other.
    static bool canWriteBmpDirectly(const Image &image) { return image.channels() == 3 && !image.empty(); }
    static int writeBmpReplacing(const char *path, const Image &image,
                                 FreshFile::Durability durability = FreshFile::Durability::Synced,
                                 FreshFile::Claim claim = FreshFile::Claim::Replace, std::string *taken = nullptr);
};

} // namespace ov

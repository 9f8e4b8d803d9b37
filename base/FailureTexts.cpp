/*
 * Turns a failure's cause into a message: a switch picks the text id, GetLangString looks it up,
 * and the path or file name fills its placeholder. Save and recording failures go through withPath
 * and show the whole path; refused pictures show just the file name.
 */
#include "FailureTexts.h"

#include "LangPackage.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The text needs a placeholder for the path, which is shown with the platform's own separators: on
// Windows C:/a/b reads C:\a\b.
QString withPath(const char *textId, const QString &path)
{
    return GetLangString(QString::fromLatin1(textId)).arg(QDir::toNativeSeparators(path));
}

} // namespace

QString OcrCannotSaveText(const QString &path)
{
    return withPath("STRING_OcrCannotSave", path);
}

QString OcrDiskFullText(const QString &folder)
{
    return withPath("STRING_OcrDiskFull", folder);
}

QString FolderMissingText(const QString &folder)
{
    return withPath("STRING_FolderNotFound", folder);
}

// Each cause has its own case and there is no default, so a compiler that checks enum switches can
// point out a cause added later. CannotWrite leaves the switch for the general text.
QString SnapshotCannotSaveText(const QString &folder, SaveRefusal why)
{
    switch (why) {
    case SaveRefusal::NoRoom:
        return withPath("STRING_SnapshotDiskFull", folder);
    case SaveRefusal::NotAllowed:
        return withPath("STRING_SnapshotNotAllowed", folder);
    case SaveRefusal::NameKept:
        return withPath("STRING_SnapshotNameKept", folder);
    case SaveRefusal::CannotWrite:
        break;
    }
    return withPath("STRING_SnapshotCannotSave", folder);
}

QString ScratchFullText(const QString &folder)
{
    return withPath("STRING_ScratchFull", folder);
}

QString ThumbnailLibraryMissingText(const QString &path)
{
    return withPath("STRING_NoThumbnailLibrary", path);
}

QString RecordCannotStartText(const QString &path, RecordStartCause cause)
{
    switch (cause) {
    case RecordStartCause::NoRoom:
        return withPath("STRING_RecordStartDiskFull", path);
    case RecordStartCause::NameRefused:
        return withPath("STRING_RecordNameRefused", path);
    case RecordStartCause::Encoder:
        return withPath("STRING_RecordEncoderFailed", path);
    case RecordStartCause::CannotWrite:
        break;
    }
    return withPath("STRING_RecordCannotStart", path);
}

// Failure 1 is a full disk and 3 a lost recording; any other number, 0 and 2 included, reads as a
// write error.
QString RecordStoppedText(int failure, const QString &path)
{
    return withPath(failure == 1   ? "STRING_RecordDiskFull"
                    : failure == 3 ? "STRING_RecordLost"
                                   : "STRING_RecordWriteFailed",
                    path);
}

// An empty return means there is no message to show, so callers need to test for it.
QString PictureRefusedText(const QString &path, const PictureDecoder::Result &result)
{
    using Outcome = PictureDecoder::Outcome;
    const QFileInfo file(path);
    // Drops the folder, unlike withPath.
    const auto text = [&](const char *textId) { return GetLangString(QString::fromLatin1(textId)).arg(file.fileName()); };
    switch (result.outcome) {
    case Outcome::Decoded:
    case Outcome::Busy:
    case Outcome::Stopped:
        return QString();
    case Outcome::Empty: return text("STRING_PictureEmptyFile");
    case Outcome::NotAPicture: return text("STRING_PictureNotAPicture");
    case Outcome::Unsupported: return text("STRING_PictureUnsupported");
    case Outcome::Broken: return text("STRING_PictureBroken");
    // The size is asked of the file system now, not taken from the decoder's result. A file that
    // has gone meanwhile counts as 0 bytes and gets the broken picture text.
    case Outcome::Unreadable: return text("STRING_PictureUnreadable");
    case Outcome::Refused:
        // A valid size means the picture's dimensions are known, so they are named. The arguments
        // fill the lowest numbered placeholders first: file name, then width, then height.
        if (result.fullSize.isValid())
            return text("STRING_PictureTooLarge").arg(result.fullSize.width()).arg(result.fullSize.height());
        // Refused before its header was read: the file alone is over the bound.
        if (file.size() > PictureDecoder::kMaxFileBytes)
            return text("STRING_PictureFileTooLarge").arg(PictureDecoder::megabytes(file.size()));
        // A header with no size a picture may have.
        return text("STRING_PictureBroken");
    }
    // Reached when the outcome matches none of the cases above.
    return text("STRING_PictureBroken");
}

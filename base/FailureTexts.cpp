#include "FailureTexts.h"

#include "LangPackage.h"

#include <QDir>

namespace {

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

QString RecordStoppedText(int failure, const QString &path)
{
    return withPath(failure == 1   ? "STRING_RecordDiskFull"
                    : failure == 3 ? "STRING_RecordLost"
                                   : "STRING_RecordWriteFailed",
                    path);
}

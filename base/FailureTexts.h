#pragma once
// The messages that say which save failed and where, in the current language.
#include "PictureDecoder.h"
#include "RecordStartCause.h"
#include "SaveRefusal.h"

#include <QString>

// A recognised document that cannot be written at path.
QString OcrCannotSaveText(const QString &path);
// A recognised document not written because the disk holding folder is full.
QString OcrDiskFullText(const QString &folder);
// A name chosen in a folder that does not exist.
QString FolderMissingText(const QString &folder);
// A picture that could not be saved in folder, and why.
QString SnapshotCannotSaveText(const QString &folder, SaveRefusal why = SaveRefusal::CannotWrite);
// A picture not kept because the temporary folder (folder) is full.
QString ScratchFullText(const QString &folder);
// The thumbnails that cannot be shown because the thumbnail library at path is missing or broken.
QString ThumbnailLibraryMissingText(const QString &path);
// A recording that cannot be started at path, and why.
QString RecordCannotStartText(const QString &path, RecordStartCause cause = RecordStartCause::CannotWrite);
// A recording that ended by itself: failure 1 the disk is full, otherwise another
// write error; what was recorded is kept at path.
QString RecordStoppedText(int failure, const QString &path);
// Why the picture file at path cannot be shown, as the decoder found; empty when there is nothing
// to tell the user (decoded, stopped by its caller, or waiting for memory the other decodes hold).
QString PictureRefusedText(const QString &path, const PictureDecoder::Result &result);

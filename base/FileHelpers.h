#pragma once

// File-name tests, number fields and folder trees.

#include <QString>

// True for names ending in exactly .jpg .bmp .png .JPG .BMP or .PNG.
bool IsImageFileName(const QString &name);
// True when the last three characters are BMP or PNG in any case.
bool IsBmpOrPngFileName(const QString &name);
bool IsXmlFileName(const QString &name);
// True when every byte is a digit 0-9; the empty text counts as digits.
bool IsDigitString(const QString &text);

// Number n of the next free "Vedio_<n>.avi" in the folder, which is made
// (one level) when missing.
int NextVideoFileIndex(const QString &folder);

// Makes a folder and every missing folder above it; a last component with
// a dot is taken as a file name and only its folder is made.
void CreateFolderPath(const QString &path);
// Makes the folder and every missing folder above it, each new one open to its owner only
// (mode 0700); folders already there keep their mode. True when path is a folder now.
bool MakeFolderPath(const QString &path);
// Whether a file can be written at path without changing or opening anything now: its folder
// takes a new file, and what has the name (a file, a link) is neither a folder nor another
// account's entry in a sticky folder, so a new file made beside it can take its place.
bool CanWriteFileAt(const QString &path);
// What stands at a path that is to be read as a settings file. Nothing is opened: a FIFO
// or a device under the name must neither hang the reader nor be touched.
enum class RegularFileState { Missing, Regular, Refused };
// Regular: a regular file (links followed) of at most maxBytes; Refused: anything else.
RegularFileState CheckRegularFile(const QString &path, qint64 maxBytes);
// Deletes the file when it exists; true only when it was deleted.
bool RemoveFileIfExists(const QString &path);
// Deletes the folder with everything in it (links are removed, never
// followed); its parents stay. A missing folder counts as removed.
bool RemoveFolderRecursively(const QString &path);

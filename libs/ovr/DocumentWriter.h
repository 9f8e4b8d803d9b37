#pragma once
// Recognised text written as a document of the kind the file name asks for.
#include <QByteArray>
#include <QString>

#include <string>

class DocumentWriter {
public:
    enum class Kind { Unknown, Text, Rtf, Docx, Xlsx, Xls, Pdf };

    // By extension, any case; .doc is rich text.
    static Kind kindOf(const QString &path);

    // Contents of a text kind (all but Pdf, see SearchablePdf, and Unknown); lines split at '\n'.
    static QByteArray contents(Kind kind, const QString &text);

    // Writes a fresh file beside path (the file system's bytes of the name) and renames it over
    // whatever had the name, never writing through a link: 0, or the errno of the failure (EIO when
    // the system gave none). A failure leaves no file behind and what had the name as it was.
    static int writeFile(const std::string &path, const QByteArray &bytes);
};

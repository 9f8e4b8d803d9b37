#pragma once
// Recognised text written as a document of the kind the file name asks for.
#include <QByteArray>
#include <QString>

class DocumentWriter {
public:
    enum class Kind { Unknown, Text, Rtf, Docx, Xlsx, Xls, Pdf };

    // By extension, any case; .doc is rich text.
    static Kind kindOf(const QString &path);

    // Contents of a text kind (all but Pdf, see SearchablePdf, and Unknown); lines split at '\n'.
    static QByteArray contents(Kind kind, const QString &text);

    // Writes beside path and renames: 0, or the errno of the failure (EIO when the system
    // gave none). A failure leaves no file behind.
    static int writeFile(const QString &path, const QByteArray &bytes);
};

/*
 * Turns a saved document back into lines of text that a test can compare with what was written.
 * readDocument chooses the path by file extension: pdf, docx and xlsx go through an outside
 * process whose output is split into lines or parsed as XML, while txt, rtf, doc and xls are read
 * from the file itself. A tool that fails gives empty output and no error of its own. No state is
 * kept between calls.
 */
#pragma once
// Independent readers of the saved documents: outside tools and plain XML parsing,
// never the writer's own code.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// Standard output of a tool, empty when it fails or takes longer than 30 s.
inline QByteArray runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {};
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

inline QStringList nonEmptyLines(const QString &text)
{
    QStringList out;
    for (const QString &line : text.split(u'\n')) {
        // Trimming also removes the form feed that pdftotext puts after a page, so a line holding
        // only that counts as empty.
        const QString t = line.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Text of the elements named `part` (paragraphs, rows), the texts of `leaf` inside each joined.
inline QStringList xmlGroups(const QByteArray &xml, const QString &part, const QString &leaf)
{
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inPart = false;
    while (!r.atEnd()) {
        r.readNext();
        // name() is the local name without its prefix, so w:p of a docx matches "p".
        if (r.isStartElement() && r.name() == part) {
            inPart = true;
            current.clear();
        } else if (r.isStartElement() && inPart && r.name() == leaf) {
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == part) {
            inPart = false;
            // A part without any leaf still gives an entry, so blank paragraphs keep their place
            // as empty lines.
            out << current;
        }
    }
    // Empty input from a failed tool ends here too, because a missing root element is a parse
    // error.
    if (r.hasError())
        return {QStringLiteral("<xml error: %1>").arg(r.errorString())};
    return out;
}

// Rich text to plain text: \uN? units, \par line ends, escaped braces; the font table skipped.
inline QString decodeRtf(const QByteArray &rtf)
{
    QString out;
    // skipDepth is the brace depth of the skipped group, or -1. In {\rtf1{\fonttbl{...}}text} the
    // table opens at depth 2, its inner groups go to 3 and back, and only the brace closing depth
    // 2 ends the skipping.
    int depth = 0, skipDepth = -1;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            if (skipDepth < 0 && rtf.mid(i, 9) == "{\\fonttbl")
                skipDepth = depth;
            continue;
        }
        if (c == '}') {
            if (depth == skipDepth)
                skipDepth = -1;
            --depth;
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            if (skipDepth < 0)
                out += QChar::fromLatin1(c);
            continue;
        }
        const char n = i + 1 < rtf.size() ? rtf[i + 1] : 0;
        if (n == '\\' || n == '{' || n == '}') {
            if (skipDepth < 0)
                out += QChar::fromLatin1(n);
            // Steps over the escaped character; otherwise an escaped brace would be counted as a
            // group and upset depth.
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        QByteArray word;
        while (j < rtf.size() && std::isalpha(uchar(rtf[j])))
            word += rtf[j++];
        QByteArray num;
        while (j < rtf.size() && (rtf[j] == '-' || std::isdigit(uchar(rtf[j]))))
            num += rtf[j++];
        // One space after a control word ends the word and is not text.
        if (j < rtf.size() && rtf[j] == ' ')
            ++j;
        if (skipDepth < 0) {
            if (word == "u") {
                // The number is a signed 16-bit unit: -10179 & 0xFFFF is 0xD83D, the first half of
                // a surrogate pair.
                out += QChar(char16_t(num.toInt() & 0xFFFF));
                if (j < rtf.size() && rtf[j] == '?')
                    ++j; // the one fallback character
            } else if (word == "par") {
                out += u'\n';
            } else if (word == "tab") {
                out += u'\t';
            }
        }
        i = j - 1;
    }
    return out;
}

// Lines of a saved document of any kind, read the way another program would.
inline QStringList readDocument(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    QFile f(path);
    if (ext == u"pdf")
        return nonEmptyLines(QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")})));
    if (ext == u"docx")
        return xmlGroups(runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("word/document.xml")}),
                         QStringLiteral("p"), QStringLiteral("t"));
    if (ext == u"xlsx") {
        // Cells hold indexes into the shared strings. The v texts of a row are joined, so this
        // fits rows of one cell: cells 1 and 2 would read as index 12.
        const QStringList shared =
            xmlGroups(runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml")}),
                      QStringLiteral("si"), QStringLiteral("t"));
        const QStringList rows =
            xmlGroups(runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")}),
                      QStringLiteral("row"), QStringLiteral("v"));
        QStringList out;
        for (const QString &index : rows)
            out << (index.isEmpty() ? QString() : shared.value(index.toInt(), QStringLiteral("<bad index>")));
        return out;
    }
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (ext == u"txt")
        return QString::fromUtf8(bytes).split(u'\n');
    if (ext == u"rtf" || ext == u"doc")
        return decodeRtf(bytes).split(u'\n');
    if (ext == u"xls")
        return xmlGroups(bytes, QStringLiteral("Row"), QStringLiteral("Data"));
    return {};
}

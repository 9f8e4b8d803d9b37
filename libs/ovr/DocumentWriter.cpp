/*
 * Turns recognised text into the bytes of a document and puts them in a file. kindOf picks the
 * format from the file name, contents splits the text into lines and hands them to the builder for
 * that format, and writeFile stores the result. Each line of text becomes a line, paragraph or
 * spreadsheet row. The builders work wholly in memory and touch no file, so a document is complete
 * before writing starts.
 */
#include "DocumentWriter.h"

#include "FreshFile.h"
#include "ZipWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

#include <unistd.h>

namespace {

QStringList linesOf(const QString &text)
{
    // Blank lines at the end are dropped and those inside are kept: "a\n\nb\n\n" gives "a", "" and
    // "b". Empty text gives no lines at all.
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Characters XML 1.0 cannot carry are dropped; markup characters escaped.
QByteArray xmlText(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        // Works on UTF-16 units. Both halves of a surrogate pair pass through unchanged, and
        // toUtf8 joins them into one character at the end.
        const char16_t u = c.unicode();
        // This also removes the carriage return that text with CRLF line ends leaves at the end of
        // each line.
        if (u < 0x20 && u != u'\t')
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        switch (u) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += c;
        }
    }
    return out.toUtf8();
}

// An XML declaration is valid only at the very start of a part, so each part begins with this and
// nothing may be put before it.
const QByteArray kXmlHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                            "\n";

QByteArray rtf(const QStringList &lines)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs22\n";
    for (const QString &line : lines) {
        for (QChar c : line) {
            const char16_t u = c.unicode();
            if (u == u'\\' || u == u'{' || u == u'}') {
                out += '\\';
                out += char(u);
            } else if (u == u'\t') {
                // The space ends the control word and is not shown; without it, a letter that
                // follows would be read as part of the word.
                out += "\\tab ";
            } else if (u < 0x20) {
                continue;
            } else if (u < 0x80) {
                out += char(u);
            } else {
                // Signed 16-bit code unit; a surrogate pair is written as its two units.
                out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
            }
        }
        out += "\\par\n";
    }
    out += "}\n";
    return out;
}

QByteArray docx(const QStringList &lines)
{
    QByteArray doc = kXmlHead;
    doc += R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
    // Without xml:space="preserve" a word processor may drop spaces at the ends of a line, and
    // with them indentation. An empty line still gives a paragraph, so the vertical spacing is
    // kept.
    for (const QString &line : lines)
        doc += R"(<w:p><w:r><w:t xml:space="preserve">)" + xmlText(line) + "</w:t></w:r></w:p>";
    doc += "<w:sectPr/></w:body></w:document>";

    ZipWriter zip;
    // The package is tied together by names: the Override must give the path under which the
    // document part is added below, and the relationship target must lead to the same part.
    // Renaming one means renaming all three.
    zip.add("[Content_Types].xml",
            kXmlHead
                + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                  R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                  R"(<Default Extension="xml" ContentType="application/xml"/>)"
                  R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
                  "</Types>");
    zip.add("_rels/.rels",
            kXmlHead
                + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
                  "</Relationships>");
    zip.add("word/document.xml", doc);
    return zip.finish();
}

QByteArray xlsx(const QStringList &lines)
{
    QByteArray sheet = kXmlHead;
    sheet += R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    // Cells hold no text themselves but an index into this list, so sheet and strings are filled
    // in the same pass and must stay in step.
    QByteArray strings;
    int count = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray row = QByteArray::number(i + 1);
        // An empty line takes up a row but no string, so line i stays in row i + 1. The lines "a",
        // "" and "b" give A1 with index 0, an empty row 2, and A3 with index 1, with count ending
        // at 2.
        if (lines[i].isEmpty()) {
            sheet += R"(<row r=")" + row + R"("/>)";
            continue;
        }
        sheet += R"(<row r=")" + row + R"("><c r="A)" + row + R"(" t="s"><v>)"
                 + QByteArray::number(count) + "</v></c></row>";
        strings += R"(<si><t xml:space="preserve">)" + xmlText(lines[i]) + "</t></si>";
        ++count;
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray n = QByteArray::number(count);
    // Repeated lines are not merged but get an entry each, which is why both counts are the same
    // number.
    const QByteArray shared = kXmlHead
                              + R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")"
                              + n + R"(" uniqueCount=")" + n + R"(">)" + strings + "</sst>";

    ZipWriter zip;
    zip.add("[Content_Types].xml",
            kXmlHead
                + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                  R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                  R"(<Default Extension="xml" ContentType="application/xml"/>)"
                  R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
                  R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
                  R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
                  "</Types>");
    zip.add("_rels/.rels",
            kXmlHead
                + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
                  "</Relationships>");
    // The sheet's r:id refers to the entry of the same id in workbook.xml.rels below, which leads
    // to sheet1.xml. Targets there are relative to the xl folder.
    zip.add("xl/workbook.xml",
            kXmlHead
                + R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                  R"(<sheets><sheet name="OCR" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    zip.add("xl/_rels/workbook.xml.rels",
            kXmlHead
                + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
                  R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
                  "</Relationships>");
    zip.add("xl/worksheets/sheet1.xml", sheet);
    zip.add("xl/sharedStrings.xml", shared);
    return zip.finish();
}

QByteArray xls(const QStringList &lines)
{
    // Not the binary format but a single XML file in Excel's 2003 spreadsheet schema, so no ZIP
    // package is needed. The mso-application instruction tells Office which program the file
    // belongs to.
    QByteArray out = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                     "\n"
                     R"(<?mso-application progid="Excel.Sheet"?>)"
                     "\n"
                     R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)"
                     "\n"
                     R"(<Worksheet ss:Name="OCR"><Table>)"
                     "\n";
    for (const QString &line : lines) {
        // An empty row element keeps the following lines in their own rows, as in xlsx.
        if (line.isEmpty())
            out += "<Row/>\n";
        else
            out += R"(<Row><Cell><Data ss:Type="String">)" + xmlText(line) + "</Data></Cell></Row>\n";
    }
    out += "</Table></Worksheet></Workbook>\n";
    return out;
}

} // namespace

DocumentWriter::Kind DocumentWriter::kindOf(const QString &path)
{
    // The suffix is what follows the last dot, so "scan.page1.TXT" is text. A name without a dot
    // has an empty suffix and ends as Unknown.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"txt")
        return Kind::Text;
    if (ext == u"rtf" || ext == u"doc")
        return Kind::Rtf;
    if (ext == u"docx")
        return Kind::Docx;
    if (ext == u"xlsx")
        return Kind::Xlsx;
    if (ext == u"xls")
        return Kind::Xls;
    if (ext == u"pdf")
        return Kind::Pdf;
    return Kind::Unknown;
}

QByteArray DocumentWriter::contents(Kind kind, const QString &text)
{
    const QStringList lines = linesOf(text);
    switch (kind) {
    case Kind::Text: {
        QByteArray out;
        // Each line gets its own line feed, so text that is not empty ends with exactly one,
        // however many blank lines followed it.
        for (const QString &line : lines)
            out += line.toUtf8() + '\n';
        return out;
    }
    case Kind::Rtf: return rtf(lines);
    case Kind::Docx: return docx(lines);
    case Kind::Xlsx: return xlsx(lines);
    case Kind::Xls: return xls(lines);
    // Both give an empty array. Empty text of the kind Text does so too, so a caller must check
    // the kind, not the size, to tell an unsupported one.
    case Kind::Pdf:
    case Kind::Unknown: break;
    }
    return {};
}

int DocumentWriter::writeFile(const std::string &path, const QByteArray &bytes)
{
    return ov::FreshFile::replace(path, bytes.constData(), size_t(bytes.size()));
}

/*
 * Builds a one-page PDF in memory from a picture and its recognised words. build encodes the
 * picture as JPEG, then writes a content stream that draws it over the whole page and adds an
 * invisible text block for each usable word through wordText. The pieces become numbered objects,
 * joined with a table of their byte offsets. Pixels turn into points by one shared scale, and y is
 * flipped because PDF measures it upwards.
 */
#include "SearchablePdf.h"

#include <QBuffer>

#include <cmath>

namespace {

// Camera pictures carry no resolution; this one gives a page of sensible size.
constexpr double kPictureResolution = 150.0;
// Advance of every glyph of the glyph-less font, in thousandths of the size.
constexpr int kGlyphAdvance = 500;

// Fixed notation, since PDF numbers allow no exponent.
QByteArray number(double v)
{
    return QByteArray::number(v, 'f', 3);
}

// /Length counts the data alone, not the newline put before endstream.
QByteArray stream(const QByteArray &dictionary, const QByteArray &data)
{
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
           + "\nendstream";
}

// zlib data without Qt's four-byte length prefix, as FlateDecode reads it.
QByteArray deflated(const QByteArray &data)
{
    return qCompress(data).mid(4);
}

QByteArray wordText(const SearchablePdf::Word &w, double scale, double pageHeight)
{
    const QString text = w.text.trimmed();
    const double dx = (w.baseEnd.x() - w.baseStart.x()) * scale;
    const double dy = -(w.baseEnd.y() - w.baseStart.y()) * scale;
    const double length = std::hypot(dx, dy);
    const double size = w.height * scale;
    // length is a divisor below, and blank text would make natural 0, so such words are dropped
    // here.
    if (text.isEmpty() || length < 0.01 || size < 0.01)
        return {};
    // Characters as the font's identity encoding reads them: UTF-16 code units.
    QByteArray hex;
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    // Width of the text unstretched: 4 units at size 10 take 4 * 10 * 500 / 1000 = 20 points, so a
    // 30-point baseline needs a Tz of 150.
    const double natural = text.size() * size * kGlyphAdvance / 1000.0;
    const double c = dx / length, s = dy / length;
    // 3 Tr paints nothing yet keeps the text selectable. The matrix turns the word to its
    // baseline's angle, c and s being the cosine and sine, and starts it at baseStart.
    return "BT\n3 Tr\n/F0 " + number(size) + " Tf\n" + number(c) + ' ' + number(s) + ' ' + number(-s) + ' '
           + number(c) + ' ' + number(w.baseStart.x() * scale) + ' '
           + number(pageHeight - w.baseStart.y() * scale) + " Tm\n" + number(100.0 * length / natural)
           + " Tz\n<" + hex + "> Tj\nET\n";
}

} // namespace

QByteArray SearchablePdf::build(const QImage &picture, const std::vector<Word> &words,
                                const QByteArray &glyphlessFont)
{
    QByteArray jpeg;
    {
        // The scope closes the buffer before jpeg is used. RGB888 gives even a grey picture three
        // channels, matching the /DeviceRGB declared for the image.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (picture.isNull() || !picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", 90))
            return {};
    }
    // 72 / 150 = 0.48 points per pixel, so 1500 pixels become 720 points.
    const double scale = 72.0 / kPictureResolution;
    const double pageW = picture.width() * scale, pageH = picture.height() * scale;
    // q and Q confine the image's matrix; without them the page scaling would also apply to the
    // words.
    QByteArray content = "q\n" + number(pageW) + " 0 0 " + number(pageH) + " 0 0 cm\n/Im0 Do\nQ\n";
    for (const Word &w : words)
        content += wordText(w, scale, pageH);

    QByteArray cidToGid;
    for (int i = 0; i < 65536; ++i)
        cidToGid.append('\0').append('\1'); // every character to the font's one blank glyph
    // Maps each code to the same UTF-16 value, so search and copy get back the units wordText
    // wrote.
    const QByteArray toUnicode = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                                 "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                                 "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                                 "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                                 "1 beginbfrange\n<0000> <FFFF> <0000>\nendbfrange\n"
                                 "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

    // Entry i becomes object i + 1, and the references between objects are literal numbers, so
    // inserting or reordering entries means renumbering them.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(pageW) + ' ' + number(pageH)
            + "] /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >> /Font << /F0 6 0 R >> >> >>",
        stream("/Filter /FlateDecode", deflated(content)),
        stream("/Type /XObject /Subtype /Image /Width " + QByteArray::number(picture.width()) + " /Height "
                   + QByteArray::number(picture.height())
                   + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
               jpeg),
        "<< /Type /Font /Subtype /Type0 /BaseFont /GlyphLessFont /Encoding /Identity-H"
        " /DescendantFonts [7 0 R] /ToUnicode 8 0 R >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GlyphLessFont"
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
        " /FontDescriptor 9 0 R /CIDToGIDMap 10 0 R /DW "
            + QByteArray::number(kGlyphAdvance) + " >>",
        stream("", toUnicode),
        "<< /Type /FontDescriptor /FontName /GlyphLessFont /Flags 5 /FontBBox [0 0 "
            + QByteArray::number(kGlyphAdvance)
            + " 1000] /ItalicAngle 0 /Ascent 1000 /Descent 0 /CapHeight 1000 /StemV 80"
            + (glyphlessFont.isEmpty() ? QByteArray() : QByteArray(" /FontFile2 11 0 R")) + " >>",
        stream("/Filter /FlateDecode", deflated(cidToGid)),
        stream("/Length1 " + QByteArray::number(glyphlessFont.size()), glyphlessFont),
    };
    QByteArray pdf = "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, because the table must point at its number.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, which the zero padding and the space before the newline
    // ensure.
    for (const qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

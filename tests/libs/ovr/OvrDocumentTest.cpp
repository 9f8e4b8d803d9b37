// Recognised text saved in every document kind and read back by independent readers.
#include "DocumentReaders.h"
#include "DocumentWriter.h"
#include "OvrTestSupport.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTransform>

#include <algorithm>
#include <memory>

namespace {

// Text that ends in a line break splits into one more, empty entry: "last\n" gives "last" and "".
// Dropping such entries lets kinds that close the last line differently compare equal, while blank
// lines in the middle still count.
QStringList withoutTrailingEmpty(QStringList lines)
{
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

QString withoutSpaces(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

// True when every expected line occurs, in order, as a whole line of got. The recognizer
// may put spaces between Chinese characters and a reader may break its words apart:
// squeezed searches the whole text without any white space.
bool containsInOrder(const QStringList &got, const QStringList &expected, bool squeezed = false)
{
    // All lines are joined before searching, so an expected line is found even if the reader
    // spread it over several lines.
    if (squeezed) {
        const QString all = withoutSpaces(got.join(QString()));
        qsizetype at = 0;
        for (const QString &e : expected) {
            at = all.indexOf(withoutSpaces(e), at);
            if (at < 0)
                return false;
        }
        return true;
    }
    // Lines of got that match nothing are passed over, so extra output is allowed. Stepping past
    // each match means that two equal expected lines need two separate lines in got.
    qsizetype at = 0;
    for (const QString &e : expected) {
        while (at < got.size() && got[at].trimmed() != e)
            ++at;
        if (at == got.size())
            return false;
        ++at;
    }
    return true;
}

// The result owns the bytes. Callers take constData() of the temporary inside the call that uses
// it, where it still lives; a pointer kept longer would dangle.
QByteArray fileName(const QTemporaryDir &dir, const QString &name)
{
    return QFile::encodeName(dir.filePath(name));
}

TEST(DocumentWriterTest, NonAsciiTextAndLinesSurviveEveryTextKind)
{
    // Latin, Chinese and a character outside the basic plane, plus markup characters.
    const QString text = QString::fromUtf8("Grüße aus 北京\n\n\xF0\x9F\x98\x80 {braces} & <tags> \\ back\nlast\n");
    // The second entry is the blank line inside the text, which every kind must keep; the line
    // break at the end adds no entry.
    const QStringList expected = {QString::fromUtf8("Grüße aus 北京"), QString(),
                                  QString::fromUtf8("\xF0\x9F\x98\x80 {braces} & <tags> \\ back"),
                                  QStringLiteral("last")};
    QTemporaryDir dir;
    for (const char *name : {"a.txt", "a.rtf", "a.doc", "a.docx", "a.xlsx", "a.xls"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        const auto kind = DocumentWriter::kindOf(path);
        ASSERT_EQ(DocumentWriter::writeFile(QFile::encodeName(path).toStdString(), DocumentWriter::contents(kind, text)), 0);
        EXPECT_EQ(withoutTrailingEmpty(readDocument(path)), expected);
    }
    // A pair is written as its two signed units, each with one fallback character.
    QFile rtf(dir.filePath(QStringLiteral("a.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    // RTF numbers are signed 16-bit: U+1F600 is the pair D83D DE00, that is 55357 and 56832, and
    // less 65536 each gives -10179 and -8704.
    EXPECT_TRUE(rtf.readAll().contains("\\u-10179?\\u-8704?"));
}

// One recognition shared by the tests below: English only in the data folder, mask 3.
class OvrDocumentTest : public ::testing::Test {
protected:
    // An assertion that fails here returns at once and leaves s_result at -100, which the first
    // check of every test in the fixture rejects. The tests then do not go on with a recognition
    // that never took place.
    static void SetUpTestSuite()
    {
        s_state = std::make_unique<QTemporaryDir>();
        // Set before ovrInitOcr so that the log lands in the temporary folder, where a test below
        // reads it.
        setenv("XDG_STATE_HOME", QFile::encodeName(s_state->path()).constData(), 1);
        s_data = std::make_unique<EnglishOnlyData>();
        ASSERT_TRUE(s_data->ok);
        ASSERT_EQ(ovrInitOcr(), 0);
        ovrSetOcrLanguage(3);
        HeldImage img(toCamImage(renderLines(kLines(), 40, QSize(900, 300))));
        OcrReports rec;
        // The 0 returned here only means that the work was accepted. The outcome comes through the
        // callback, so rec must live until waitFinal, and the value of the last report is the real
        // result.
        ASSERT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &rec), 0);
        ASSERT_TRUE(rec.waitFinal());
        s_result = rec.reports().back().value;
    }
    // The library is shut down while its data folder still exists. The folders are static, so they
    // are released here and not left until the program exits.
    static void TearDownTestSuite()
    {
        ovrDeinitOcr();
        s_data.reset();
        unsetenv("XDG_STATE_HOME");
        s_state.reset();
    }
    static QStringList kLines()
    {
        return {QStringLiteral("Lumaro reads pages"), QStringLiteral("Second line 2048"),
                QStringLiteral("Third line here")};
    }

    static inline std::unique_ptr<QTemporaryDir> s_state;
    static inline std::unique_ptr<EnglishOnlyData> s_data;
    static inline int s_result = -100;
};

TEST_F(OvrDocumentTest, RecognisesEnglishAndLogsTheMissingChinese)
{
    ASSERT_EQ(s_result, 0);
    const int n = ovrGetOcrPlainText(0, nullptr, 0);
    ASSERT_GT(n, 0);
    // Exactly n units without room for a terminator: the plain text fills the buffer completely,
    // unlike barcode data, which gives up its last unit for one.
    std::u16string text(size_t(n), u'\0');
    EXPECT_EQ(ovrGetOcrPlainText(0, text.data(), n), n);
    EXPECT_TRUE(containsInOrder(QString::fromStdU16String(text).split(u'\n'), kLines()))
        << QString::fromStdU16String(text).toStdString();
    QFile log(s_state->filePath(QStringLiteral("ov/ov.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The language mask also asks for Chinese, which the data folder lacks. English must still be
    // recognised, and the log must name the missing data.
    EXPECT_TRUE(log.readAll().contains("chi_sim"));
}

TEST_F(OvrDocumentTest, SavedInEveryKindAndReadBackByAnotherReader)
{
    ASSERT_EQ(s_result, 0);
    // The mixed-case names check that the kind is chosen without regard to case.
    for (const char *name : {"out.txt", "out.RTF", "out.doc", "out.docx", "out.xlsx", "out.Xls", "out.pdf"}) {
        SCOPED_TRACE(name);
        // A new folder for each kind, so that the listing at the end can demand exactly one entry.
        QTemporaryDir dir;
        ASSERT_EQ(ovrSaveOcr(fileName(dir, QString::fromLatin1(name)).constData(), 0), 0);
        const QStringList got = readDocument(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(containsInOrder(got, kLines())) << got.join(u'|').toStdString();
        if (QByteArray(name).endsWith(".pdf")) { // the picture under the text layer
            // The list has two heading lines and then one line per image, so three line ends mean
            // exactly one picture.
            EXPECT_EQ(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), dir.filePath(QStringLiteral("out.pdf"))})
                          .count("\n"), 3);
        }
        // Nothing but the document is left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QString::fromLatin1(name)});
    }
}

TEST_F(OvrDocumentTest, FailedSaveReportsFailureAndLeavesNoFile)
{
    ASSERT_EQ(s_result, 0);
    struct Case {
        const char *name;
        bool directoryInPlace;
    };
    // The names cover an unknown extension, no extension, a folder that does not exist, and a
    // directory already standing where the document should go. Text, zipped and PDF kinds are each
    // tried against such a directory.
    const Case cases[] = {{"out.odt", false},      {"out", false},         {"missing/out.txt", false},
                          {"missing/out.pdf", false}, {"taken.txt", true}, {"taken.docx", true},
                          {"taken.pdf", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        if (c.directoryInPlace) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(c.name)));
        }
        // Hidden entries are listed too, so a temporary file with a leading dot would show up as a
        // difference. The directory put in place beforehand is part of the expected listing.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(ovrSaveOcr(fileName(dir, QString::fromLatin1(c.name)).constData(), 0), -1);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
    EXPECT_EQ(ovrSaveOcr(nullptr, 0), -1);
}

// A full disk (a file size limit in a child process): every kind fails as such, an existing
// document stays byte for byte, and no new or temporary file is left.
TEST(OvrFullDiskTest, ASaveThatCannotBeWrittenFailsAndKeepsTheOldDocument)
{
    QTemporaryDir dir;
    const QStringList old = {"old.txt", "old.docx", "old.xls", "old.rtf", "old.pdf"};
    for (const QString &name : old) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These contents are written by this process, which has no size limit, and are longer than
        // the 16 bytes allowed to the child. A document cut short or replaced there could not
        // match them.
        f.write("the teacher's own document: " + name.toUtf8());
    }
    const QStringList all = old + QStringList{"new.txt", "new.xlsx", "new.pdf"};
    // The limit holds for a whole process and would also hit the files of the test program itself,
    // hence the child. OVR_SAVE_CHILD must hold the path of that program.
    QProcess child;
    child.start(QString::fromUtf8(std::getenv("OVR_SAVE_CHILD")), QStringList{dir.path()} + all);
    ASSERT_TRUE(child.waitForFinished(120000)) << "the saving child overran";
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    QStringList expected;
    // A write that fails gives -2, distinct from the -1 for a bad name or target in the test
    // above.
    for (const QString &name : all)
        expected << name + " -2";
    EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u'\n'), expected);
    for (const QString &name : old) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "the teacher's own document: " + name.toUtf8());
    }
    // Both lists are sorted, since the old names are not written in the order in which a folder is
    // listed.
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    QStringList sortedOld = old;
    sortedOld.sort();
    EXPECT_EQ(left, sortedOld);
}

TEST_F(OvrDocumentTest, PlainTextHonoursTheCapacity)
{
    ASSERT_EQ(s_result, 0);
    const int n = ovrGetOcrPlainText(0, nullptr, 0);
    ASSERT_GT(n, 2);
    std::u16string full(size_t(n), u'\0');
    ovrGetOcrPlainText(0, full.data(), n);
    constexpr char16_t kGuard = 0xBEEF;
    // Capacity 1 copies one unit and no terminator, and n copies the whole text, still without
    // one. Only n + 1 leaves room for it, so a caller must use the returned length and not search
    // for a terminator.
    for (int capacity : {0, 1, n, n + 1}) {
        SCOPED_TRACE(capacity);
        std::vector<char16_t> buf(size_t(n) + 4, kGuard);
        EXPECT_EQ(ovrGetOcrPlainText(0, buf.data(), capacity), n);
        const size_t copied = size_t(std::min(capacity, n));
        EXPECT_EQ(std::u16string(buf.data(), copied), full.substr(0, copied));
        size_t next = copied;
        if (capacity > n) { // terminator only when there is room
            EXPECT_EQ(buf[next], u'\0');
            ++next;
        }
        for (; next < buf.size(); ++next)
            EXPECT_EQ(buf[next], kGuard) << "unit " << next;
    }
}

// A page lying turned and in perspective on a dark desk: the PDF keeps the picture as taken and
// its text layer lies over each word where the word appears in that picture.
TEST(OvrPdfLayerTest, WordsLieWhereThePictureShowsThem)
{
    EnglishOnlyData data;
    ASSERT_TRUE(data.ok);
    ensureGuiApp();
    const QStringList lines = {QStringLiteral("Rivers carry water"), QStringLiteral("Clouds bring rain"),
                               QStringLiteral("Seeds need light")};
    QImage page(1000, 700, QImage::Format_RGB32);
    page.fill(Qt::white);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(56);
    const QFontMetrics metrics(font);
    struct Expected {
        QString word;
        QRectF box; // on the flat page
    };
    std::vector<Expected> expected;
    {
        QPainter p(&page);
        p.setFont(font);
        p.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i) {
            const int baseline = 150 + 160 * i;
            p.drawText(80, baseline, lines[i]);
            int x = 80;
            // Each box starts where the widths of the words and spaces before it end, and reaches
            // from the ascent to the descent, so it holds the whole word on the flat page.
            for (const QString &word : lines[i].split(u' ')) {
                const int w = metrics.horizontalAdvance(word);
                expected.push_back({word, QRectF(x, baseline - metrics.ascent(), w, metrics.height())});
                x += w + metrics.horizontalAdvance(u' ');
            }
        }
    }
    QImage picture(1280, 720, QImage::Format_RGB32);
    picture.fill(QColor(70, 60, 50));
    // Corners run clockwise from the top left, in the same order as those of the flat page below:
    // (0, 0) goes to (240, 110) and (1000, 0) to (1010, 40). A different order would mirror or
    // twist the page.
    const QPolygonF quad({{240, 110}, {1010, 40}, {1080, 620}, {250, 690}});
    QTransform warp;
    ASSERT_TRUE(QTransform::quadToQuad(QPolygonF({{0, 0}, {1000, 0}, {1000, 700}, {0, 700}}), quad, warp));
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(warp);
        p.drawImage(0, 0, page);
    }

    ASSERT_EQ(ovrInitOcr(), 0);
    ovrSetOcrLanguage(1);
    HeldImage img(toCamImage(picture));
    OcrReports rec;
    ASSERT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &rec), 0);
    ASSERT_TRUE(rec.waitFinal());
    ASSERT_EQ(rec.reports().back().value, 0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    // Saving takes only a path and works from the last recognition, so it has to come before
    // ovrDeinitOcr.
    ASSERT_EQ(ovrSaveOcr(QFile::encodeName(pdf).constData(), 0), 0);
    ovrDeinitOcr();

    // The picture itself, at its own size, under the text.
    const QString images = QString::fromUtf8(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}));
    // Finding 1280 by 720 shows that the whole picture was stored, not a straightened or cropped
    // page.
    EXPECT_TRUE(images.contains(QRegularExpression(QStringLiteral("\\b1280\\s+720\\b")))) << images.toStdString();
    const QString bbox = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    const QRegularExpression pageSize(QStringLiteral("<page width=\"([0-9.]+)\""));
    const auto size = pageSize.match(bbox);
    ASSERT_TRUE(size.hasMatch()) << bbox.toStdString();
    // The reader gives positions in points, and the PDF page shows the full picture width. A page
    // 960 points wide, for example, would give 1280 / 960 = 1.33 pixels per point; the same factor
    // serves for y.
    const double toPixels = 1280.0 / size.captured(1).toDouble();
    const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    // A slanted line may reach the reader as pieces of words: each piece must lie inside a word
    // of the picture that holds it, and together they must cover nearly every word.
    int placed = 0;
    QSet<QString> covered;
    for (auto it = wordRe.globalMatch(bbox); it.hasNext();) {
        const auto m = it.next();
        const QPointF centre((m.captured(1).toDouble() + m.captured(3).toDouble()) / 2 * toPixels,
                             (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2 * toPixels);
        const QString piece = m.captured(5);
        bool inside = false, known = false;
        for (const Expected &e : expected) {
            // A short piece may fit several words: "ds" is in both Clouds and Seeds. All of them
            // are tried, and lying inside any one is enough.
            if (!e.word.contains(piece))
                continue;
            known = true;
            // The box is mapped as a polygon, because perspective turns it into a slanted
            // quadrilateral. Its upright bounding box would be larger and would accept misplaced
            // words.
            if (warp.map(QPolygonF(e.box)).containsPoint(centre, Qt::OddEvenFill)) {
                inside = true;
                covered << e.word;
            }
        }
        if (!known)
            continue; // misread: nothing to place
        EXPECT_TRUE(inside) << piece.toStdString() << " at " << centre.x() << ", " << centre.y();
        placed += inside;
    }
    // Of the nine words one may be misread, so eight are needed. Pieces of a single word could
    // reach that number alone, so the distinct words covered are counted as well.
    EXPECT_GE(placed, int(expected.size()) - 1) << bbox.toStdString();
    EXPECT_GE(covered.size(), qsizetype(expected.size()) - 1) << bbox.toStdString();
}

// Runs only where the Chinese traineddata is installed.
TEST(OvrChineseTest, ChineseLineSurvivesEveryKind)
{
    const QString system = QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/");
    if (!QFile::exists(system + QStringLiteral("chi_sim.traineddata")))
        GTEST_SKIP() << "chi_sim not installed";
    // Links to just the two languages, so that other installed data cannot take part.
    QTemporaryDir data;
    for (const char *name : {"eng.traineddata", "chi_sim.traineddata"})
        ASSERT_TRUE(QFile::link(system + QString::fromLatin1(name), data.filePath(QString::fromLatin1(name))));
    // The variable is needed only while ovrInitOcr runs and is removed right after, so that later
    // tests do not pick up a folder that no longer exists.
    setenv("TESSDATA_PREFIX", QFile::encodeName(data.path()).constData(), 1);
    ASSERT_EQ(ovrInitOcr(), 0);
    unsetenv("TESSDATA_PREFIX");
    ovrSetOcrLanguage(3);
    const QStringList lines = {QString::fromUtf8("今天我们学习中文"), QStringLiteral("Lumaro reads pages")};
    // The font is named because the line needs one with Chinese glyphs.
    HeldImage img(toCamImage(renderLines(lines, 44, QSize(900, 220), QStringLiteral("WenQuanYi Micro Hei"))));
    OcrReports rec;
    ASSERT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &rec), 0);
    ASSERT_TRUE(rec.waitFinal());
    ASSERT_EQ(rec.reports().back().value, 0);
    for (const char *name : {"zh.txt", "zh.rtf", "zh.doc", "zh.docx", "zh.xlsx", "zh.xls", "zh.pdf"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        ASSERT_EQ(ovrSaveOcr(fileName(dir, QString::fromLatin1(name)).constData(), 0), 0);
        const QStringList got = readDocument(dir.filePath(QString::fromLatin1(name)));
        // Compared without white space, since spaces inside the Chinese line may differ from kind
        // to kind.
        EXPECT_TRUE(containsInOrder(got, lines, true)) << got.join(u'|').toStdString();
    }
    ovrDeinitOcr();
}

} // namespace

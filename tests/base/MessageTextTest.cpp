// A message's text within its box's width: a long path breaks at its separators, a run
// without any anywhere, and nothing of the text is lost.
#include "MessageText.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

constexpr QChar kBreak(0x200B);

TEST(MessageText, LongRunsBreakWithinTheWidthAndKeepEveryCharacter)
{
    const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 10));
    const int width = 200;
    const QString folder = QStringLiteral("Lesson_Recordings_Of_The_Physics_Class");
    const struct {
        const char *name;
        QString text;
        bool atSeparators; // every line but the last ends after a separator
    } cases[] = {
        {"a path", QStringLiteral("Cannot start: /home/teacher/") + folder + QLatin1Char('/') + folder
                       + QStringLiteral("/clip.mp4 cannot be written"),
         true},
        {"a run without separators", QStringLiteral("Code: ") + QString(300, QLatin1Char('x')), false},
        {"a short text", QStringLiteral("The camera was unplugged"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString broken = BreakLongRuns(c.text, metrics, width);
        EXPECT_EQ(QString(broken).remove(kBreak), c.text) << "nothing lost";
        // Each piece a box may wrap to (at blanks and at the breaks) fits the width.
        QString pieces = broken;
        pieces.replace(QLatin1Char(' '), kBreak);
        for (const QString &piece : pieces.split(kBreak, Qt::SkipEmptyParts))
            EXPECT_LE(metrics.horizontalAdvance(piece), width) << piece.toStdString();
        // A path breaks after its separators.
        const QStringList byBreaks = broken.split(kBreak);
        for (qsizetype i = 0; c.atSeparators && i + 1 < byBreaks.size(); ++i)
            EXPECT_TRUE(QStringLiteral("/_-.").contains(byBreaks[i].back())) << byBreaks[i].toStdString();
    }
    EXPECT_EQ(BreakLongRuns(QStringLiteral("short"), metrics, width), QStringLiteral("short"));
}

// A path that does not fit loses the middle of its folder, never the file's name; a name too
// long by itself loses its own middle.
TEST(MessageText, APathTooLongForItsLineKeepsItsStartAndTheFilesName)
{
    const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 10));
    const QString folder = QStringLiteral("/home/teacher/") + QStringLiteral("Lesson_Recordings_Of_The_Physics_Class/").repeated(6);
    const struct
    {
        const char *name;
        QString path;
        int width;
        QString keptEnd; // empty: the whole path is kept
    } cases[] = {
        {"a path that fits", QStringLiteral("/home/teacher/a.jpg"), 400, QString()},
        {"a long folder", folder + QStringLiteral("20261214150000.jpg"), 300, QStringLiteral("/20261214150000.jpg")},
        {"a Chinese folder", QStringLiteral("/home/\u8001\u5E08/") + QStringLiteral("\u7269\u7406\u8BFE/").repeated(30)
                                 + QStringLiteral("\u7B14\u8BB0.png"),
         250, QStringLiteral("/\u7B14\u8BB0.png")},
        {"a name too long by itself", QStringLiteral("/home/") + QString(200, QLatin1Char('n')) + QStringLiteral(".jpg"),
         200, QStringLiteral("nnn.jpg")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = ShortenPathInMiddle(c.path, metrics, c.width);
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width);
        if (c.keptEnd.isEmpty()) {
            EXPECT_EQ(shown, c.path);
            continue;
        }
        EXPECT_TRUE(shown.endsWith(c.keptEnd)) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(c.path.left(3))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << "the ellipsis shows what is left out";
    }
}

TEST(MessageText, HalfTheScreenAtMostAndNoLimitForAnUnknownScreen)
{
    EXPECT_LE(MessageTextWidth(1024), 512);
    EXPECT_LE(MessageTextWidth(1920), 960);
    EXPECT_GT(MessageTextWidth(0), 100000);
}

} // namespace

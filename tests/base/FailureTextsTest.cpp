// The messages of failed saves and recordings: both languages, the place named, and
// one line that fits the 1024-pixel screen in the information box at scale 1.
#include "FailureTexts.h"
#include "LangPackage.h"
#include "ScreenMetrics.h"

#include <QFont>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

TEST(FailureTexts, NameThePlaceAndFitTheScreenAtScaleOneInBothLanguages)
{
    // Languages and screen metrics are shared by the whole process, so the test begins from a
    // known state and puts both back at its end.
    ResetLanguagesForTest();
    ParseLangXml((qEnvironmentVariable("LUMARO_SOURCE_DIR") + "/res/lang/lang.xml").toUtf8());
    ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 728));
    InitScreenMetrics();
    // The width limit below is reckoned in unscaled pixels and holds only at this factor.
    ASSERT_EQ(GetScaleFactor(), 1.0);
    const QString folder = QStringLiteral("/home/teacher/ovard files");
    const QString file = folder + QStringLiteral("/20261214-lesson.mp4");
    const QFont arial(QStringLiteral("Arial"), 12);
    for (const char *language : {"0", "1"}) {
        ASSERT_EQ(SelectLanguage(language), 1);
        // Built anew for each language, since the words are looked up when the text is made. The
        // checks below pick texts by position (3 to 5 are the stopped recordings, 13 to 15 the
        // causes), so a new text belongs at the end.
        const QString texts[] = {OcrCannotSaveText(folder + QStringLiteral("/lesson.docx")),
                                 SnapshotCannotSaveText(folder), RecordCannotStartText(file),
                                 RecordStoppedText(1, file), RecordStoppedText(2, file),
                                 RecordStoppedText(3, file),
                                 GetLangString(QStringLiteral("STRING_RecordCameraLeft")),
                                 OcrDiskFullText(folder), FolderMissingText(folder),
                                 GetLangString(QStringLiteral("STRING_OcrNoText")),
                                 GetLangString(QStringLiteral("STRING_ReplaceFile")).arg(file),
                                 ScratchFullText(folder), GetLangString(QStringLiteral("STRING_NoPictureCame")),
                                 RecordCannotStartText(file, RecordStartCause::NoRoom),
                                 RecordCannotStartText(file, RecordStartCause::NameRefused),
                                 RecordCannotStartText(file, RecordStartCause::Encoder)};
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString());
            // A left-over %1 means the place was never filled in, and a text starting with STRING_
            // is a key shown instead of its words.
            EXPECT_FALSE(text.contains(QStringLiteral("%1")));
            EXPECT_FALSE(text.startsWith(QStringLiteral("STRING_")));
            // The information box is the text plus 50 pixels at scale 1.
            EXPECT_LE(GetTextSize(text, arial).width() + 50, 1024);
        }
        EXPECT_TRUE(texts[1].contains(folder));
        EXPECT_TRUE(texts[7].contains(folder));
        EXPECT_TRUE(texts[8].contains(folder));
        EXPECT_TRUE(texts[11].contains(folder));
        EXPECT_TRUE(texts[3].contains(file));
        EXPECT_NE(texts[3], texts[4]) << "a full disk is said as such";
        EXPECT_TRUE(texts[5].contains(file));
        EXPECT_NE(texts[5], texts[4]) << "a lost recording is said as such";
        // A recording that cannot begin names its file and why, each cause in its own words.
        const QStringList cannotStart{texts[2], texts[13], texts[14], texts[15]};
        for (const QString &text : cannotStart)
            EXPECT_TRUE(text.contains(file)) << text.toStdString();
        // The set drops equal texts. All four name the same file, so its size stays at four only
        // if the wording of each cause differs.
        EXPECT_EQ(QSet<QString>(cannotStart.begin(), cannotStart.end()).size(), cannotStart.size());
    }
    UnforceScreenMetrics();
    ResetLanguagesForTest();
}

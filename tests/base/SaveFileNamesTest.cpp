// Names typed into the save dialogs of both programs: an ending the dialog offers is kept
// as typed, any other name gets the ending of the filter the dialog showed.
#include "SaveFileNames.h"

#include <gtest/gtest.h>

// Each row passes a name, the full filter list and the filter shown to Completed() and compares
// the whole path.
TEST(SaveFileNames, TypedNamesKeepAnOfferedEndingOrGetTheShownFiltersOne)
{
    const QString documents = QString::fromLatin1(SaveFileNames::kDocumentFilter);
    const QString videos = QString::fromLatin1(SaveFileNames::kVideoFilter);
    const QString pictures = QStringLiteral("(*.png);;(*.bmp);;(*.jpg)");
    // An offered ending counts in any letter case and even if another filter is shown, so
    // REPORT.PDF stays under *.doc. A dot alone decides nothing: .v2, .Lee and .mp are not
    // offered, so a.mp becomes a.mp.mp4, and the dot in the folder v1.2 is not taken for an
    // ending. With no filter shown, photo gets .png, the first in the list. An empty name stays
    // empty instead of turning into a bare .docx.
    const struct {
        const char *name;
        QString filters;
        const char *shown, *expected;
    } cases[] = {
        {"/d/report", documents, "Word file (*.docx)", "/d/report.docx"},
        {"/d/report", documents, "PDF file (*.pdf)", "/d/report.pdf"},
        {"/d/report.pdf", documents, "Word file (*.docx)", "/d/report.pdf"},
        {"/d/REPORT.PDF", documents, "Word file (*.doc)", "/d/REPORT.PDF"},
        {"/d/report.v2", documents, "Text file (*.txt)", "/d/report.v2.txt"},
        {"/d/Mr.Lee", documents, "RTF file (*.rtf)", "/d/Mr.Lee.rtf"},
        {"/d/v1.2/report", documents, "Excel file (*.xlsx)", "/d/v1.2/report.xlsx"},
        {"/v/lesson.avi", videos, "(*.mp4)", "/v/lesson.avi"},
        {"/v/lesson.MP4", videos, "(*.mp4)", "/v/lesson.MP4"},
        {"/v/lesson", videos, "(*.flv)", "/v/lesson.flv"},
        {"/v/abcd", videos, "(*.mp4)", "/v/abcd.mp4"},
        {"/v/a.mp", videos, "(*.mp4)", "/v/a.mp.mp4"},
        {"/p/photo", pictures, "(*.bmp)", "/p/photo.bmp"},
        {"/p/photo.jpg", pictures, "(*.png)", "/p/photo.jpg"},
        {"/p/photo", pictures, "", "/p/photo.png"},
        {"", documents, "Word file (*.docx)", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SaveFileNames::Completed(QString::fromUtf8(c.name), c.filters, QString::fromUtf8(c.shown)),
                  QString::fromUtf8(c.expected))
            << c.name << " under " << c.shown;
}

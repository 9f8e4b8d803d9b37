// The program's save dialog refuses a name in a folder that does not exist while it is
// still open, and takes a name in a folder that does.
#include "FailureTexts.h"
#include "FakeUiServices.h"
#include "SaveFileDialog.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SaveFileDialog, ANameInAMissingFolderIsRefusedInTheDialog)
{
    FakeUiServices ui;
    QTemporaryDir work;
    SaveFileDialog dialog(nullptr, QStringLiteral("Save"), work.path(), QStringLiteral("(*.mp4);;(*.avi)"));
    dialog.show();
    // Qt's widget file dialog gives its name field this object name; without it there is nothing
    // to type into.
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);

    // The refused name has to come first: acceptance hides the dialog, and the refused case
    // expects it to be still visible.
    const struct {
        const char *typed;
        bool accepted;
    } cases[] = {{"missing/lesson.mp4", false}, {"lesson.mp4", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ui.calls.clear();
        // Reset along with the recorded calls, so the checks see only what this accept() did.
        dialog.setResult(QDialog::Rejected);
        name->setText(QString::fromLatin1(c.typed));
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        const auto boxes = ui.callsOf(FakeUiServices::Kind::Message);
        if (c.accepted) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(dialog.selectedFiles().value(0), QDir(work.path()).filePath(QString::fromLatin1(c.typed)));
        } else {
            // Stops here on a wrong count, because the next checks index boxes[0].
            ASSERT_EQ(boxes.size(), 1u);
            // The text names the folder, work/missing, not the typed file.
            EXPECT_EQ(boxes[0].text, FolderMissingText(work.filePath(QStringLiteral("missing"))));
            EXPECT_EQ(boxes[0].parent, &dialog);
        }
    }
}

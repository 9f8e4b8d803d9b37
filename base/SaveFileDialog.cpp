/*
 * Tests the folder of the chosen name on confirmation and passes on to QFileDialog only what it
 * lets through.
 */
#include "SaveFileDialog.h"

#include "FailureTexts.h"
#include "UiServices.h"

#include <QFileInfo>

SaveFileDialog::SaveFileDialog(QWidget *parent, const QString &caption, const QString &folder,
                               const QString &filter)
    : QFileDialog(parent, caption, folder, filter)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // A desktop's own dialog closes before accept() can refuse the name.
    setOption(QFileDialog::DontUseNativeDialog);
}

void SaveFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo chosen(files.first());
        // A directory goes on to the base class, which opens it instead of accepting it. For
        // /a/b/x.doc, /a/b must be a folder.
        if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
            UiServices::instance().programMessage(QMessageBox::Warning, this,
                                                  FolderMissingText(chosen.absolutePath()));
            return;
        }
    }
    QFileDialog::accept();
}

/*
 * Runs the program's modal interactions and hands each result straight back to the caller. Message
 * boxes are built as ProgramMessageBox and the save dialog as SaveFileDialog, each living on the
 * stack for a single call. The other pickers forward to Qt's static functions, while dialogs,
 * menus and drags are run on the object the caller passes in. Nothing is remembered between calls.
 */
#include "QtUiServices.h"

#include "ProgramMessageBox.h"
#include "SaveFileDialog.h"

#include <QDialog>
#include <QDrag>
#include <QFontDialog>
#include <QMenu>

#include <thread>

QMessageBox::StandardButton QtUiServices::message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                                  const QString &text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    // Every box but a warning, an error and a question shows the information icon.
    const bool ownIcon = icon == QMessageBox::Warning || icon == QMessageBox::Critical || icon == QMessageBox::Question;
    ProgramMessageBox box(ownIcon ? icon : QMessageBox::Information, title, text, parent);
    box.AddStandardButtons(buttons, defaultButton);
    return box.Run();
}

void QtUiServices::captionedMessage(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                   const QString &text, const QString &buttonText)
{
    ProgramMessageBox box(icon, title, text, parent);
    box.addButton(buttonText, QMessageBox::AcceptRole);
    box.Run();
}

QString QtUiServices::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList QtUiServices::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                           const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

// `selectedFilter` works both ways: a non-empty value preselects that filter, and the filter in
// use on acceptance is written back. Cancelling returns a null string and leaves it unchanged.
QString QtUiServices::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter, QString *selectedFilter)
{
    SaveFileDialog dialog(parent, caption, dir, filter);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    return dialog.selectedFiles().value(0);
}

QString QtUiServices::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                           QFileDialog::Options options)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

// Cancelling yields an invalid QColor, so callers test isValid() before using the result.
QColor QtUiServices::getColor(const QColor &initial, QWidget *parent, const QString &title,
                              QColorDialog::ColorDialogOptions options)
{
    return QColorDialog::getColor(initial, parent, title, options);
}

// On cancel Qt sets `*ok` to false and returns `initial`, so only `ok` tells a cancel from
// choosing the same font.
QFont QtUiServices::getFont(bool *ok, const QFont &initial, QWidget *parent, const QString &title)
{
    return QFontDialog::getFont(ok, initial, parent, title);
}

// A null dialog reads as a cancelled one.
int QtUiServices::execDialog(QDialog *dialog)
{
    return dialog ? dialog->exec() : QDialog::Rejected;
}

// Null means that no action was chosen, which covers both a dismissed menu and a null `menu`.
QAction *QtUiServices::execMenu(QMenu *menu, const QPoint &pos)
{
    return menu ? menu->exec(pos) : nullptr;
}

Qt::DropAction QtUiServices::execDrag(QDrag *drag, Qt::DropActions supported, Qt::DropAction defaultAction)
{
    return drag ? drag->exec(supported, defaultAction) : Qt::IgnoreAction;
}

void QtUiServices::sleep(std::chrono::milliseconds duration)
{
    // A zero or negative duration returns at once. Otherwise the calling thread blocks and handles
    // no events meanwhile.
    if (duration.count() > 0)
        std::this_thread::sleep_for(duration);
}

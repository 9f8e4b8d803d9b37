/*
 * Declares the Qt implementation of the UiServices interface, through which callers can open
 * boxes, dialogs, menus and drags without naming this class. It adds no data members, so an object
 * carries no state of its own from one call to the next.
 */
#pragma once

#include "UiServices.h"

// The program's UiServices: Qt's modal boxes, dialogs, menus and drags.
class QtUiServices : public UiServices
{
public:
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    void captionedMessage(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                          const QString &buttonText) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) override;
    // A default argument on a virtual method comes from the static type of the call: through a
    // UiServices pointer the base declaration's default applies, not this one.
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter, QString *selectedFilter = nullptr) override;
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                 QFileDialog::Options options) override;
    QColor getColor(const QColor &initial, QWidget *parent, const QString &title,
                    QColorDialog::ColorDialogOptions options) override;
    QFont getFont(bool *ok, const QFont &initial, QWidget *parent, const QString &title) override;
    // Takes a dialog built by the caller and returns its exec() code; a null one gives
    // QDialog::Rejected.
    int execDialog(QDialog *dialog) override;
    QAction *execMenu(QMenu *menu, const QPoint &pos) override;
    Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supported, Qt::DropAction defaultAction) override;
    // Blocks the calling thread.
    void sleep(std::chrono::milliseconds duration) override;
};

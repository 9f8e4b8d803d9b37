#pragma once

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <chrono>

class QAction;
class QDialog;
class QDrag;
class QMenu;
class QWidget;

// Everything that waits on the user or on the clock goes through here: message boxes,
// file and colour dialogs, menus run at the cursor, drag and drop, and sleeps.
// The program uses Qt's own (QtUiServices); tests install a fake that records the calls
// and answers them, so no test blocks on a modal window.
class UiServices
{
public:
    virtual ~UiServices();

    virtual QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                                const QString &text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;

    // A box with one button captioned `buttonText`; returns once the user has closed it.
    virtual void captionedMessage(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                                  const QString &buttonText) = 0;

    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) = 0;
    virtual QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                         const QString &filter) = 0;
    // `selectedFilter`, when given, receives the filter the user picked.
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QString *selectedFilter = nullptr) = 0;
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                         QFileDialog::Options options) = 0;

    // An invalid colour means the dialog was cancelled.
    virtual QColor getColor(const QColor &initial, QWidget *parent, const QString &title,
                            QColorDialog::ColorDialogOptions options) = 0;

    // The font dialog; *ok tells whether the user accepted it.
    virtual QFont getFont(bool *ok, const QFont &initial, QWidget *parent, const QString &title) = 0;

    // Runs a dialog the caller built, modally; QDialog::Accepted or Rejected.
    virtual int execDialog(QDialog *dialog) = 0;

    // Runs the menu modally at `pos` (global coordinates); the chosen action or null.
    virtual QAction *execMenu(QMenu *menu, const QPoint &pos) = 0;

    // Runs the drag; the drop action the target took (Qt::IgnoreAction when none). The drag
    // is the toolkit's once run: it deletes it when the target has taken the data, which on
    // X11 can be after this returns, so the caller never deletes it.
    virtual Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supported, Qt::DropAction defaultAction) = 0;

    // A bounded pause of the calling thread.
    virtual void sleep(std::chrono::milliseconds duration) = 0;

    // Short forms of message() in the shape of QMessageBox's static functions. A box with
    // the one button OK goes through the caption trait (notice()), as every box of a program
    // whose traits ask for its own "STRING_MakeSure" button.
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // The program's own box: title "STRING_TITLE"; one "STRING_MakeSure" button where the
    // program's traits ask for it, Qt's standard OK otherwise.
    void programMessage(QMessageBox::Icon icon, QWidget *parent, const QString &text);

    // message(), but a box with the one button OK gets the program's "STRING_MakeSure" button
    // where its traits ask for it (answering Ok).
    QMessageBox::StandardButton notice(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                       const QString &text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton);

    // The services in use: Qt's own unless a test installed others.
    static UiServices &instance();
    // Installs `services` (not owned; null restores Qt's own). Call on the GUI thread.
    static void setInstance(UiServices *services);
};

#pragma once

#include "UiServices.h"

#include <QList>
#include <QUrl>

#include <deque>
#include <functional>
#include <vector>

// Records every request to the UI services and answers from queues, so tests never block
// on a modal window. Installs itself on construction and restores the previous services
// when destroyed.
class FakeUiServices : public UiServices
{
public:
    enum class Kind { Message, OpenFile, OpenFiles, SaveFile, Directory, Color, Font, Dialog, Menu, Drag, Sleep };

    struct Call
    {
        Kind kind = Kind::Message;
        QWidget *parent = nullptr;
        QString title;               // box title or dialog caption
        QString text;                // box text, start folder, or the chosen menu entry
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QStringList detail;          // file filter, menu entries, dragged URLs and text
        std::chrono::milliseconds duration{0};
    };

    FakeUiServices();
    ~FakeUiServices() override;
    FakeUiServices(const FakeUiServices &) = delete;
    FakeUiServices &operator=(const FakeUiServices &) = delete;

    // Answers, taken from the front. When a queue is empty: a box answers its default button
    // (else its first button), dialogs are cancelled, menus dismissed.
    std::deque<QMessageBox::StandardButton> messageAnswers;
    std::deque<QString> pathAnswers;      // getOpenFileName, getSaveFileName, getExistingDirectory
    std::deque<QString> filterAnswers;    // getSaveFileName's chosen filter; empty: the first of the list
    std::deque<QStringList> filesAnswers; // getOpenFileNames
    std::deque<QColor> colorAnswers;
    std::deque<QFont> fontAnswers;        // an empty queue cancels the font dialog
    // Plays the user in a dialog run with execDialog: looks at it, sets its controls and
    // returns its result. Without one the dialog is rejected.
    std::function<int(QDialog *)> dialogAnswer;
    std::deque<QString> menuAnswers;      // the text of the action to choose, without '&'
    Qt::DropAction dropAnswer = Qt::CopyAction;

    std::vector<Call> calls;

    std::vector<Call> callsOf(Kind kind) const;
    std::chrono::milliseconds totalSlept() const;

    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    // Recorded as a message whose detail is the one button's caption.
    void captionedMessage(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                          const QString &buttonText) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) override;
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter, QString *selectedFilter = nullptr) override;
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                 QFileDialog::Options options) override;
    QColor getColor(const QColor &initial, QWidget *parent, const QString &title,
                    QColorDialog::ColorDialogOptions options) override;
    QFont getFont(bool *ok, const QFont &initial, QWidget *parent, const QString &title) override;
    int execDialog(QDialog *dialog) override;
    QAction *execMenu(QMenu *menu, const QPoint &pos) override;
    Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supported, Qt::DropAction defaultAction) override;
    void sleep(std::chrono::milliseconds duration) override;

private:
    QString nextPath();
    UiServices *m_previous;
};

/*
 * Answers requests for message boxes, dialogs, menus, drags and sleeps at once, so no test waits
 * for a user. Each request is recorded in calls; the answers come from queues the test fills, from
 * dialogAnswer for dialogs and from dropAnswer for drags. The constructor makes the object the
 * current UiServices and the destructor puts the former one back, so nested fakes must end in the
 * reverse order of their making.
 */
#include "FakeUiServices.h"

#include <QAction>
#include <QDialog>
#include <QDrag>
#include <QMenu>
#include <QMimeData>

namespace {
// Icon, buttons and duration keep their defaults here; the methods that know them fill them in
// before recording.
FakeUiServices::Call makeCall(FakeUiServices::Kind kind, QWidget *parent = nullptr, const QString &title = {},
                              const QString &text = {}, const QStringList &detail = {})
{
    FakeUiServices::Call c;
    c.kind = kind;
    c.parent = parent;
    c.title = title;
    c.text = text;
    c.detail = detail;
    return c;
}
}

// The former instance is read in the initializer, before setInstance replaces it; it may be
// another fake.
FakeUiServices::FakeUiServices()
    : m_previous(&UiServices::instance())
{
    UiServices::setInstance(this);
}

FakeUiServices::~FakeUiServices()
{
    UiServices::setInstance(m_previous);
}

std::vector<FakeUiServices::Call> FakeUiServices::callsOf(Kind kind) const
{
    std::vector<Call> out;
    for (const Call &c : calls)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

std::chrono::milliseconds FakeUiServices::totalSlept() const
{
    std::chrono::milliseconds sum{0};
    for (const Call &c : calls)
        if (c.kind == Kind::Sleep)
            sum += c.duration;
    return sum;
}

// Picks the answer in three steps: the queue, then the default button, then the first button of
// the set.
QMessageBox::StandardButton FakeUiServices::message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                                    const QString &text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    Call c = makeCall(Kind::Message, parent, title, text);
    c.icon = icon;
    c.buttons = buttons;
    calls.push_back(c);
    // A queued answer is returned as it is, without a check that the box offers that button.
    if (!messageAnswers.empty()) {
        const QMessageBox::StandardButton answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    // Each standard button is one bit, so shifting goes through them by value, not by place on the
    // screen: for Cancel | Ok it meets Ok (0x400) before Cancel (0x400000).
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons.testFlag(QMessageBox::StandardButton(bit)))
            return QMessageBox::StandardButton(bit);
    return QMessageBox::NoButton;
}

// Takes nothing from messageAnswers, since there is no choice to return; a test queues answers for
// message() alone.
void FakeUiServices::captionedMessage(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                     const QString &text, const QString &buttonText)
{
    Call c = makeCall(Kind::Message, parent, title, text);
    c.icon = icon;
    c.detail = QStringList{buttonText};
    calls.push_back(c);
}

// One queue serves the open, save and folder dialogs, so its order must be that of the requests.
// An empty string is what Qt's own dialogs return when cancelled.
QString FakeUiServices::nextPath()
{
    if (pathAnswers.empty())
        return QString();
    QString p = pathAnswers.front();
    pathAnswers.pop_front();
    return p;
}

QString FakeUiServices::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter)
{
    calls.push_back(makeCall(Kind::OpenFile, parent, caption, dir, {filter}));
    return nextPath();
}

QStringList FakeUiServices::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                             const QString &filter)
{
    calls.push_back(makeCall(Kind::OpenFiles, parent, caption, dir, {filter}));
    if (filesAnswers.empty())
        return {};
    QStringList files = filesAnswers.front();
    filesAnswers.pop_front();
    return files;
}

QString FakeUiServices::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter, QString *selectedFilter)
{
    calls.push_back(makeCall(Kind::SaveFile, parent, caption, dir, {filter}));
    // A filter answer is used up only when the caller asks for the filter, and even if the path
    // below comes back empty. Without an answer, "*.jpg;;*.png" gives "*.jpg".
    if (selectedFilter) {
        if (filterAnswers.empty()) {
            *selectedFilter = filter.section(QStringLiteral(";;"), 0, 0);
        } else {
            *selectedFilter = filterAnswers.front();
            filterAnswers.pop_front();
        }
    }
    return nextPath();
}

QString FakeUiServices::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                             QFileDialog::Options)
{
    calls.push_back(makeCall(Kind::Directory, parent, caption, dir));
    return nextPath();
}

QColor FakeUiServices::getColor(const QColor &initial, QWidget *parent, const QString &title,
                                QColorDialog::ColorDialogOptions)
{
    // The start colour is noted as #AARRGGBB, so its opacity can be checked too. An invalid QColor
    // below means cancelled.
    calls.push_back(makeCall(Kind::Color, parent, title, initial.name(QColor::HexArgb)));
    if (colorAnswers.empty())
        return QColor();
    QColor c = colorAnswers.front();
    colorAnswers.pop_front();
    return c;
}

QFont FakeUiServices::getFont(bool *ok, const QFont &initial, QWidget *parent, const QString &title)
{
    calls.push_back(makeCall(Kind::Font, parent, title, initial.toString()));
    // A QFont has no invalid value to mark a cancelled dialog, so ok carries that and the start
    // font is handed back.
    const bool accepted = !fontAnswers.empty();
    if (ok)
        *ok = accepted;
    if (!accepted)
        return initial;
    QFont f = fontAnswers.front();
    fontAnswers.pop_front();
    return f;
}

int FakeUiServices::execDialog(QDialog *dialog)
{
    // The parent field holds the dialog itself. Recording comes before dialogAnswer, so requests
    // made from inside the dialog follow it in calls.
    calls.push_back(makeCall(Kind::Dialog, dialog, dialog ? dialog->windowTitle() : QString()));
    return dialogAnswer && dialog ? dialogAnswer(dialog) : int(QDialog::Rejected);
}

QAction *FakeUiServices::execMenu(QMenu *menu, const QPoint &)
{
    Call c = makeCall(Kind::Menu, menu);
    QAction *chosen = nullptr;
    const QString wanted = menuAnswers.empty() ? QString() : menuAnswers.front();
    // One answer is used up for each menu, even when no entry matches it, so later menus keep
    // their own answers.
    if (!menuAnswers.empty())
        menuAnswers.pop_front();
    if (menu) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            QString caption = a->text();
            // The mark of the shortcut key is dropped, so "E&xit" is recorded and matched as
            // "Exit".
            caption.remove(QLatin1Char('&'));
            c.detail << caption;
            // The first enabled match wins. The loop goes on after it, so detail lists all
            // entries, disabled ones included.
            if (!chosen && !wanted.isEmpty() && caption == wanted && a->isEnabled())
                chosen = a;
        }
    }
    c.text = chosen ? wanted : QString();
    // Recorded before the trigger, so whatever the action itself requests comes later in calls.
    calls.push_back(c);
    if (chosen)
        chosen->trigger();
    return chosen;
}

Qt::DropAction FakeUiServices::execDrag(QDrag *drag, Qt::DropActions supported, Qt::DropAction)
{
    Call c = makeCall(Kind::Drag);
    if (drag && drag->mimeData()) {
        for (const QUrl &u : drag->mimeData()->urls())
            c.detail << u.toString();
        if (drag->mimeData()->hasText())
            c.text = drag->mimeData()->text();
    }
    calls.push_back(c);
    // deleteLater leaves the drag alive until events run, so the caller can still use it right
    // after the return.
    if (drag) // as the toolkit does once the target is done
        drag->deleteLater();
    // An action the source doesn't offer counts as a refused drop: a source that supports only
    // MoveAction gets IgnoreAction from the default CopyAction.
    return supported.testFlag(dropAnswer) ? dropAnswer : Qt::IgnoreAction;
}

// Returns at once; only the wish to sleep is kept, for totalSlept to add up.
void FakeUiServices::sleep(std::chrono::milliseconds duration)
{
    Call c = makeCall(Kind::Sleep);
    c.duration = duration;
    calls.push_back(c);
}

#include "ProgramMessageBox.h"

#include "MessageText.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {
QRect WorkArea(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
} // namespace

ProgramMessageBox::ProgramMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent)
    : QMessageBox(icon, title, QString(), NoButton, parent,
                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setText(BreakLongRuns(text, fontMetrics(), MessageTextWidth(WorkArea(parent).width())));
}

void ProgramMessageBox::AddStandardButtons(StandardButtons buttons, StandardButton defaultButton)
{
    const QDialogButtonBox *box = findChild<QDialogButtonBox *>();
    for (uint mask = FirstButton; mask <= LastButton; mask <<= 1) {
        const uint standard = uint(buttons) & mask;
        if (!standard)
            continue;
        QPushButton *button = addButton(StandardButton(standard));
        if (this->defaultButton())
            continue;
        if (defaultButton == NoButton ? box && box->buttonRole(button) == QDialogButtonBox::AcceptRole
                                      : standard == uint(defaultButton))
            setDefaultButton(button);
    }
}

QMessageBox::StandardButton ProgramMessageBox::Run()
{
    if (exec() == -1)
        return Cancel;
    return standardButton(clickedButton());
}

void ProgramMessageBox::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event); // sizes the box for its text
    const QRect area = WorkArea(this);
    if (area.isEmpty())
        return;
    QRect g = geometry();
    g.moveLeft(std::clamp(g.left(), area.left(), std::max(area.left(), area.right() + 1 - g.width())));
    g.moveTop(std::clamp(g.top(), area.top(), std::max(area.top(), area.bottom() + 1 - g.height())));
    if (g.topLeft() != geometry().topLeft())
        move(g.topLeft() - (geometry().topLeft() - pos()));
}

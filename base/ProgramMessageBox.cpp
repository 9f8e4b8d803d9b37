/*
 * Builds a message box in steps: construction fits the text to a screen, the buttons and their
 * default follow, and running it turns the clicked button into a standard one.
 */
#include "ProgramMessageBox.h"

#include "BoxPlacement.h"
#include "MessageText.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace {
QRect WorkArea(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    // An empty rectangle has width 0, which MessageTextWidth takes as no limit.
    return screen ? screen->availableGeometry() : QRect();
}
} // namespace

ProgramMessageBox::ProgramMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent)
    : QMessageBox(icon, title, QString(), NoButton, parent,
                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    // Set here rather than through the base constructor, because breaking the text needs the box's
    // own font metrics. A work area 1920 wide gives 1920 / 2 - 100 = 860.
    setText(BreakLongRuns(text, fontMetrics(), MessageTextWidth(WorkArea(parent).width())));
    new BoxPlacement(this);
}

void ProgramMessageBox::AddStandardButtons(StandardButtons buttons, StandardButton defaultButton)
{
    const QDialogButtonBox *box = findChild<QDialogButtonBox *>();
    // Walks the flags from the lowest bit up, so when NoButton is asked for, the lowest accepting
    // button becomes the default.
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

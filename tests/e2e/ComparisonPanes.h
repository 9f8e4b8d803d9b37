#pragma once
// Where the wheel's page sectors and the comparison page's first four panes lie at scale 1,
// from the program's own toolbar layout, and a picture to open in a pane.
#include "E2EHelpers.h"
#include "ToolbarLayout.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

namespace e2e {

// The wheel's sector for a page, in the wheel window's coordinates.
inline QRect WheelSector(int uID)
{
    const auto sectors = ToolbarLayout::ReadSection(ToolbarLayout::kToolBarsPath, QStringLiteral("ToolBars"), 0,
                                                    ToolbarLayout::Nesting::Direct);
    if (sectors)
        for (const auto &e : *sectors)
            if (e.uID == uID)
                return ToolbarLayout::WheelRect(QRect(0, 0, 155, 155), 1.0, e);
    return {};
}

// A sector of the wheel (at `wheel` on the screen) clicked, the pointer then moved off the
// wheel so that its tips go, again (at most three times) until `shown` holds.
inline bool OpenBySector(const QRect &wheel, int uID, const std::function<bool()> &shown, const QProcessEnvironment &env)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        Click(wheel.topLeft() + WheelSector(uID).center(), env);
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("2"), QStringLiteral("400")}, env);
        if (Poll(shown, std::chrono::seconds(15)))
            return true;
    }
    return false;
}

// The four panes the page starts with, in the page's coordinates; an empty pane shows its
// toolbar in its middle.
struct StartPanes
{
    explicit StartPanes(QRect page)
        : main(page), w((page.width() - 1 - 4 - 2) / 2), h((page.height() - 1 - 2 - 52 - 2) / 2)
    {
    }
    QRect pane(int i) const { return QRect(i % 2 ? 4 + w : 2, i / 2 ? 4 + h : 2, w, h); }
    // A button of an empty pane's toolbar (301 scan, 302 picture, 303 camera), on the screen.
    QPoint toolbarButton(int i, int id) const
    {
        const QPoint bar(pane(i).x() + w / 2 - 85, pane(i).y() + h / 2 - 50);
        const int x = id == 301 ? 5 : id == 302 ? 60 : 115;
        return main.topLeft() + bar + QPoint(x + 25, 25 + 25);
    }
    QRect main;
    int w, h;
};

// The picture a pane opens: red squares on white, easy to tell from a camera.
inline bool SaveBoard(const QString &path)
{
    QImage board(400, 300, QImage::Format_RGB32);
    board.fill(Qt::white);
    QPainter p(&board);
    for (int y = 0; y < 300; y += 50)
        for (int x = (y / 50 % 2) * 50; x < 400; x += 100)
            p.fillRect(x, y, 50, 50, QColor(200, 30, 30));
    p.end();
    return board.save(path);
}

} // namespace e2e

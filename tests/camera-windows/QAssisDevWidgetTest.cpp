// The assistant-camera window's own geometry: dragged by its picture, resized by its border,
// switched to full screen and back by a double click, as the pointer's events arrive (the
// double click's own press comes before the double click, as Qt delivers it).
#include "QAssisDevWidget.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <ostream>

// Geometry in failure messages as x,y wxh.
void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

class AssistGeometry : public ::testing::Test
{
protected:
    void SetUp() override { ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740)); }
    void TearDown() override
    {
        window.reset();
        UnforceScreenMetrics();
    }

    // One pointer event at a screen point; the window sees it in its own coordinates, which
    // move with the window.
    void Send(QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
    {
        const QPoint local = global - window->pos();
        QMouseEvent e(type, QPointF(local), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &e);
    }
    // A press at `from`, the pointer moved by `by` in two steps, and the release.
    void Drag(QPoint from, QPoint by)
    {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Send(QEvent::MouseMove, from + by / 2, Qt::LeftButton);
        Send(QEvent::MouseMove, from + by, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
    }
    void DoubleClick(QPoint at)
    {
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::NoButton);
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    std::unique_ptr<QAssisDevWidget> window;
};

// A point inside the picture, away from the buttons on the right.
QPoint PictureOf(const QRect &g) { return g.topLeft() + QPoint(60, g.height() / 2); }
// A point on the 5-pixel resize border at the bottom right.
QPoint BorderOf(const QRect &g) { return g.topLeft() + QPoint(g.width() - 2, g.height() - 2); }

TEST_F(AssistGeometry, DragResizeAndFullScreenReturnWhereTheWindowWas)
{
    enum class Act { Drag, Resize, DoubleClick, DragFullScreen };
    const QRect screen(0, 0, 1024, 768);
    const struct Step {
        const char *what;
        Act act;
        QPoint by;
        QRect after;
    } walks[][5] = {
        {{"dragged", Act::Drag, {200, 150}, {220, 170, 336, 256}},
         {"full screen", Act::DoubleClick, {}, screen},
         {"back", Act::DoubleClick, {}, {220, 170, 336, 256}},
         {"full screen again", Act::DoubleClick, {}, screen},
         {"back again", Act::DoubleClick, {}, {220, 170, 336, 256}}},
        {{"resized", Act::Resize, {40, 30}, {20, 20, 376, 286}},
         {"dragged", Act::Drag, {-10, 300}, {10, 320, 376, 286}},
         {"full screen", Act::DoubleClick, {}, screen},
         {"a drag on the full screen", Act::DragFullScreen, {150, 100}, screen},
         {"back", Act::DoubleClick, {}, {10, 320, 376, 286}}},
    };
    for (const auto &walk : walks) {
        window = std::make_unique<QAssisDevWidget>(QStringLiteral("0585"));
        window->show();
        ASSERT_EQ(window->geometry(), QRect(20, 20, 336, 256)) << "where it opens";
        for (const Step &step : walk) {
            SCOPED_TRACE(step.what);
            const QRect g = window->geometry();
            switch (step.act) {
            case Act::Drag:
            case Act::DragFullScreen: Drag(PictureOf(g), step.by); break;
            case Act::Resize: Drag(BorderOf(g), step.by); break;
            case Act::DoubleClick: DoubleClick(PictureOf(g)); break;
            }
            EXPECT_EQ(window->geometry(), step.after);
            // The picture fills the window inside its frame, whatever its size.
            EXPECT_EQ(window->GetPictureRect(), QRect(8, 8, step.after.width() - 16, step.after.height() - 16));
        }
    }
}

} // namespace

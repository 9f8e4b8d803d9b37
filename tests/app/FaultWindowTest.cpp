// Frameless dragging and resizing, and the fault-check window built on it.
#include "FramelessHelper.h"
#include "FramelessTarget.h"
#include "qerrorWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Sends a mouse event in global coordinates to `w` (its filter sees it first).
void mouse(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    // Holds for a top-level window without a frame, whose geometry is in screen coordinates. With
    // the window at (100, 100), the global point (250, 120) becomes (150, 20). The position is
    // read anew at each call, so a window that moved in mid-drag still gets matching local points.
    const QPoint local = global - w->geometry().topLeft();
    // As in real Qt events, a move names no causing button but lists the held one, and a release
    // lists none. Passing Qt::NoButton with a move makes it a plain hover.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(local), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The events are sent directly, so the geometry can be checked as soon as this returns.
void drag(QWidget *w, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}

// The helper is declared after the widget and is therefore destroyed first, while the widget it is
// attached to still exists.
class Frameless : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget.setWindowFlags(Qt::FramelessWindowHint);
        widget.setMinimumSize(100, 80);
        widget.setGeometry(100, 100, 300, 200);
        widget.show();
        helper.AttachWidget(&widget);
    }
    QWidget widget;
    FramelessHelper helper;
};

TEST_F(Frameless, DragAndResizeTable)
{
    struct Case {
        const char *what;
        QPoint from, to;  // relative to the window's top-left
        QRect expected;
    };
    // A title drag adds the pointer's travel: (20, 30) takes (100, 100) to (120, 130). A resized
    // edge goes to the pointer itself: released at 53, the left edge lands on 153, and as the
    // right side stays at 400 the width is 247. On the right, pixel 280 becomes the last one
    // inside, which makes the width 281. The too narrow row would leave 400 - 353 = 47, under the
    // minimum of 100, so nothing changes.
    const Case cases[] = {
        {"title band drags", {150, 20}, {170, 50}, {120, 130, 300, 200}},
        {"below the title band nothing", {150, 100}, {170, 150}, {100, 100, 300, 200}},
        {"left edge narrows", {3, 100}, {53, 100}, {153, 100, 247, 200}},
        {"innermost pixel of the left band", {5, 100}, {41, 100}, {141, 100, 259, 200}},
        {"first pixel outside the right edge", {300, 100}, {280, 100}, {100, 100, 281, 200}},
        {"inside the bands nothing", {6, 100}, {56, 100}, {100, 100, 300, 200}},
        {"too narrow keeps the width", {3, 100}, {253, 100}, {100, 100, 300, 200}},
        {"bottom-right corner both", {299, 199}, {349, 229}, {100, 100, 350, 230}},
    };
    for (const Case &c : cases) {
        // Earlier rows leave the window moved or resized, and every expected rectangle counts from
        // this one.
        widget.setGeometry(100, 100, 300, 200);
        const QPoint origin(100, 100);
        drag(&widget, origin + c.from, origin + c.to);
        EXPECT_EQ(widget.geometry(), c.expected) << c.what;
    }
}

TEST_F(Frameless, CursorsOverEdgesNotWhenMaximisedAndOneRecordPerWidget)
{
    // Local point (298, 1) lies in the right and top bands at once, hence the diagonal cursor;
    // (150, 100) further down is in neither.
    mouse(&widget, QEvent::MouseMove, QPoint(100 + 298, 101), Qt::NoButton);
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeBDiagCursor);
    mouse(&widget, QEvent::MouseMove, QPoint(250, 200), Qt::NoButton);
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);

    FramelessTarget *record = helper.Target(&widget);
    helper.AttachWidget(&widget);
    // Attaching twice keeps the first record, so pointers to it stay valid.
    EXPECT_EQ(helper.Target(&widget), record);

    const unsigned edge = FramelessHelper::EdgeWidth(), band = FramelessHelper::TitleBandHeight();
    // Zero is refused and the old width stays. The setting is static, not held per helper.
    FramelessHelper::SetEdgeWidth(0);
    FramelessHelper::SetTitleBandHeight(0);
    EXPECT_EQ(unsigned(FramelessHelper::EdgeWidth()), edge);
    EXPECT_EQ(unsigned(FramelessHelper::TitleBandHeight()), band);

    widget.showMaximized();
    // One pixel in from the corner would be a resize spot on a normal window; maximised, it keeps
    // the arrow.
    mouse(&widget, QEvent::MouseMove, widget.frameGeometry().topLeft() + QPoint(1, 1), Qt::NoButton);
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Frameless, BandsMoveOnlyTheOutlineUntilRelease)
{
    helper.SetMoveBand(true);
    helper.SetResizeBand(true);
    QRubberBand *band = helper.Target(&widget)->RubberBand();
    ASSERT_NE(band, nullptr);
    const QPoint origin(100, 100);
    mouse(&widget, QEvent::MouseButtonPress, origin + QPoint(150, 20));
    mouse(&widget, QEvent::MouseMove, origin + QPoint(190, 60));
    // During the drag only the outline moves. The release then applies the travel of (40, 40) in
    // one go, from (100, 100) to (140, 140).
    EXPECT_EQ(widget.geometry(), QRect(100, 100, 300, 200));
    EXPECT_TRUE(band->isVisible());
    mouse(&widget, QEvent::MouseButtonRelease, origin + QPoint(190, 60));
    EXPECT_FALSE(band->isVisible());
    EXPECT_EQ(widget.geometry(), QRect(140, 140, 300, 200));

    // A press below the title band shows the outline in place; the window stays.
    mouse(&widget, QEvent::MouseButtonPress, QPoint(140 + 150, 140 + 120));
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(band->geometry(), widget.frameGeometry());
    mouse(&widget, QEvent::MouseMove, QPoint(140 + 190, 140 + 160));
    mouse(&widget, QEvent::MouseButtonRelease, QPoint(140 + 190, 140 + 160));
    EXPECT_EQ(widget.geometry(), QRect(140, 140, 300, 200));

    helper.SetMoveBand(false);
    helper.SetResizeBand(false);
    // The outline is gone once both modes are off, while the record itself remains until the
    // detach below.
    EXPECT_EQ(helper.Target(&widget)->RubberBand(), nullptr);
    helper.DetachWidget(&widget);
    EXPECT_EQ(helper.Target(&widget), nullptr);
    EXPECT_FALSE(widget.hasMouseTracking());
}

TEST(FaultWindow, FormCloseButtonAndCheckTexts)
{
    qerrorWidget w;
    EXPECT_EQ(w.size(), QSize(577, 278));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // The children are looked up by object name, so renaming one in the form breaks this list and
    // the lookups further down.
    for (const char *name : {"verticalLayout", "widget", "lab_title", "horizontalLayout", "lab_1", "text_1",
                             "horizontalLayout_2", "lab_2", "text_2", "horizontalLayout_3", "lab_3", "text_3",
                             "horizontalLayout_5", "btn_close", "horizontalLayout_4"})
        EXPECT_NE(w.findChild<QObject *>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(FramelessHelper::TitleBandHeight(), 100);
    EXPECT_TRUE(w.Helper()->IsMoveBand() && w.Helper()->IsResizeBand());
    auto *edit = w.findChild<QTextEdit *>(QStringLiteral("text_1"));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->toPlainText().contains(QStringLiteral("如果软件不能正常使用")));

    w.show();
    // The window lives on the stack, so its close button may only hide it; showing it again proves
    // that it survived.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btn_close")), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    w.show();
    EXPECT_TRUE(w.isVisible());

    struct Case {
        int cameras;
        bool open;
        int state;
        QString first, second;
    };
    // The text for no camera is taken from the function itself; the last row then expects it in
    // both halves, whatever the other arguments are.
    const QString none = qerrorWidget::CheckTexts(0, false, 0).first;
    // The camera count decides first, then whether the device opened, and only then the state: {1,
    // false, 2} reports the failed opening although state 2 alone reads as normal use. An unknown
    // state such as 7 leaves the second text null.
    const Case cases[] = {
        {2, true, 0, QStringLiteral("当前2个摄像头连接正常."), QStringLiteral("当前摄像头状态:关闭")},
        {1, true, 1, QStringLiteral("当前1个摄像头连接正常."), QStringLiteral("当前摄像头状态:正在打开视频")},
        {2, true, 2, QStringLiteral("当前2个摄像头连接正常."), QStringLiteral("当前摄像头状态:正常使用中")},
        {1, true, 3, QStringLiteral("当前1个摄像头连接正常."), QStringLiteral("当前摄像头状态:预览暂停")},
        {1, true, 7, QStringLiteral("当前1个摄像头连接正常."), QString()},
        {1, false, 2, QStringLiteral("当前1个摄像头连接正常."), QStringLiteral("当前设备打开失败，请检查是否在其他地方使用摄像头!")},
        {0, true, 2, none, none},
    };
    EXPECT_FALSE(none.isEmpty());
    for (const Case &c : cases) {
        const qerrorWidget::FaultTexts t = qerrorWidget::CheckTexts(c.cameras, c.open, c.state);
        EXPECT_EQ(t.first, c.first);
        EXPECT_EQ(t.second, c.second);
        // QString compares a null string equal to an empty one, so nullness needs a check of its
        // own.
        EXPECT_EQ(t.second.isNull(), c.second.isNull());
    }
}

} // namespace

/*
 * Calls the pointer methods of the self-drawn controls directly and checks what they return, their
 * state and the order in which they report to their owner. RecordingOwner turns callbacks into
 * lines of text and can run a hook inside one, which shows whether a control writes its state
 * before or after asking the owner. Drawing is checked by painting into transparent images and
 * reading single pixels. A button's state is 0 for normal, 2 for pressed, 3 for hover and 4 for
 * disabled.
 */
#include "QVirBtton.h"
#include "QVirCombox.h"
#include "QVirEdit.h"
#include "QVirList.h"
#include "QVirRadio.h"
#include "QVirSlider.h"
#include "QVirToolBar.h"
#include "RecordingOwner.h"
#include "ScreenMetrics.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

void UseScale(int w, int h) { InitScreenMetrics(QRect(0, 0, w, h), QRect(0, 0, w, h)); }

QStringList Lines(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items)
        out << QString::fromLatin1(i);
    return out;
}

class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseScale(1024, 768);
        button.Create(QStringLiteral("STRING_SCAN"), QRect(10, 10, 40, 40), 60);
        button.SetEventHandler(&owner, true);
    }
    // Declared before the button so that it is destroyed after it, as the button is given its
    // address.
    RecordingOwner owner;
    QVirBtton button;
};

// The pressed flag is separate from the state: the first release uses up the flag, so the second
// one misses although the state is still 2.
TEST_F(ButtonTest, PressReportsStateRepaintClickBeforeAnyRelease)
{
    EXPECT_TRUE(button.MousePress(QPoint(20, 20)));
    EXPECT_EQ(owner.calls, Lines({"state 60", "repaint", "click 60"}));
    EXPECT_EQ(button.GetState(), 2);
    owner.calls.clear();
    EXPECT_TRUE(button.MouseRelease(QPoint(20, 20)));
    EXPECT_TRUE(owner.calls.isEmpty()) << "a release never clicks";
    EXPECT_EQ(button.GetState(), 2) << "a release leaves the state";
    EXPECT_FALSE(button.MouseRelease(QPoint(20, 20))) << "the pressed flag is spent";
}

TEST_F(ButtonTest, HiddenOrDisabledButtonsIgnoreThePointer)
{
    struct Case { const char *name; bool visible; bool enabled; };
    for (const Case &c : {Case{"hidden", false, true}, Case{"disabled", true, false}}) {
        SCOPED_TRACE(c.name);
        QVirBtton b;
        b.Create(QStringLiteral("x"), QRect(0, 0, 40, 40), 7);
        b.SetEventHandler(&owner, true);
        b.SetVisible(c.visible);
        b.SetEnable(c.enabled);
        // Read after SetEnable, which itself moves the state to 4 when disabling, so the
        // comparison sees only what the pointer calls did.
        const int state = b.GetState();
        owner.calls.clear();
        EXPECT_FALSE(b.MousePress(QPoint(5, 5)));
        EXPECT_FALSE(b.MouseMove(QPoint(5, 5)));
        EXPECT_FALSE(b.MouseRelease(QPoint(5, 5)));
        EXPECT_TRUE(owner.calls.isEmpty());
        EXPECT_EQ(b.GetState(), state);
    }
}

TEST_F(ButtonTest, MoveHoversAfterTheOwnersStateRulesAndEdgesCount)
{
    // The hook sets the state to 0 in the middle of the move. A hover state written before the
    // callback would be lost, so ending at 3 proves the order.
    owner.onState = [this](int) { button.SetState(0); };
    EXPECT_TRUE(button.MouseMove(QPoint(49, 49))) << "the last pixel is inside";
    EXPECT_EQ(owner.calls, Lines({"state 60", "repaint"}));
    EXPECT_EQ(button.GetState(), 3) << "the button sets hover after OnBtState";
    owner.calls.clear();
    // The rectangle starts at 10 and is 40 wide, so 49 is its last column and 50 lies outside.
    EXPECT_FALSE(button.MouseMove(QPoint(50, 20)));
    EXPECT_TRUE(owner.calls.isEmpty());
    EXPECT_EQ(button.GetState(), 3) << "leaving does not reset the state by itself";
}

TEST_F(ButtonTest, SetStateClearsPressedSoTheNextReleaseMisses)
{
    button.MousePress(QPoint(20, 20));
    button.SetState(0);
    // This release is on the button itself, so its miss comes from the cleared flag and not from
    // the position.
    EXPECT_FALSE(button.MouseRelease(QPoint(20, 20)));
    EXPECT_FALSE(button.MouseRelease(QPoint(200, 200)));
}

TEST_F(ButtonTest, EnableTogglesBetweenDisabledAndNormal)
{
    // Starting from hover shows that enabling goes to 0 and does not bring back the earlier state.
    button.SetState(3);
    button.SetEnable(false);
    EXPECT_EQ(button.GetState(), 4);
    button.SetEnable(true);
    EXPECT_EQ(button.GetState(), 0);
}

// Pictures written to a temporary folder, one solid colour each.
class PictureTest : public ::testing::Test
{
protected:
    void SetUp() override { UseScale(1024, 768); ASSERT_TRUE(dir.isValid()); }
    QString Picture(const char *name, int w, int h, QColor colour)
    {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(colour);
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(img.save(path));
        return path;
    }
    QImage Paint(QVirBtton &b)
    {
        // The canvas is larger than the buttons and starts transparent, so alpha 0 means untouched
        // and drawing past a button's edge can be seen.
        QImage out(80, 80, QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        QPainter p(&out);
        b.Draw(&p);
        return out;
    }
    QTemporaryDir dir;
    RecordingOwner owner;
};

TEST_F(PictureTest, NormalPictureCentredOrStretchedByWidthOnly)
{
    struct Case { const char *name; int pw, ph; QPoint inside; QPoint outside; };
    // The button is 40x40. A 20x20 picture fills 10 to 29 both ways. One 60 wide is fitted to the
    // whole button, though only 10 high. A 20x60 one keeps its size and runs from y -10 to 49, so
    // (5, 20) beside it stays empty.
    const Case cases[] = {
        {"smaller: centred at its own size", 20, 20, QPoint(15, 15), QPoint(5, 5)},
        {"wider: stretched over the button", 60, 10, QPoint(1, 1), QPoint(41, 20)},
        {"taller only: centred, overflowing", 20, 60, QPoint(15, -5 + 10), QPoint(5, 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVirBtton b;
        b.Create(QStringLiteral("x"), QRect(0, 0, 40, 40), 1);
        b.SetPicture(Picture("n.png", c.pw, c.ph, Qt::red), QString(), QString(), QString());
        const QImage img = Paint(b);
        EXPECT_EQ(img.pixelColor(c.inside), QColor(Qt::red));
        EXPECT_EQ(img.pixelColor(c.outside).alpha(), 0);
    }
}

TEST_F(PictureTest, StateBackgroundsComeFromTheOwnerAndStatesTwoToFourAreOnePixelWider)
{
    QPixmap bk(10, 10);
    bk.fill(Qt::blue);
    // One pixmap serves all four states, so the cases differ only in width: the button ends at
    // column 39, and column 40 is painted only by a widened background.
    owner.normalBk = owner.overBk = owner.downBk = owner.disBk = &bk;
    struct Case { int state; bool widened; };
    for (const Case &c : {Case{0, false}, Case{2, true}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(c.state);
        QVirBtton b;
        b.Create(QStringLiteral("x"), QRect(0, 0, 40, 40), 1);
        b.SetPicture(Picture("n.png", 20, 20, Qt::red), QString(), QString(), QString());
        b.SetEventHandler(&owner, true);
        b.SetState(c.state);
        const QImage img = Paint(b);
        EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::blue));
        EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::red));
        EXPECT_EQ(img.pixelColor(40, 20).alpha(), c.widened ? 255 : 0);
    }
}

TEST_F(PictureTest, OwnStatePictureReplacesBackgroundAndHoverAsksForTheTip)
{
    QPixmap bk(10, 10);
    bk.fill(Qt::blue);
    owner.overBk = &bk;
    QVirBtton b;
    // The odd width makes the two halves of the tip's point differ: columns 0 to 40 have their
    // centre at 20, rows 0 to 39 at 39 / 2 = 19.
    b.Create(QStringLiteral("STRING_SCAN"), QRect(0, 0, 41, 40), 9);
    b.SetPicture(Picture("n.png", 20, 20, Qt::red), QString(), Picture("o.png", 5, 5, Qt::green),
                 QString());
    b.SetEventHandler(&owner, true);
    b.SetState(3);
    QImage img = Paint(b);
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::green)) << "the hover picture alone";
    Paint(b);
    EXPECT_EQ(owner.calls, Lines({"tip 9 STRING_SCAN 20,19", "tip 9 STRING_SCAN 20,19"}))
        << "every repaint in hover asks again, centre from the last pixel column";
}

TEST_F(PictureTest, MissingNormalPictureDrawsCaptionStyleWithoutTip)
{
    QVirBtton b;
    b.Create(QStringLiteral("STRING_Reset"), QRect(0, 0, 60, 30), 104);
    // The file does not exist, which leaves the normal pixmap null, and that selects the caption
    // style. A state outside the known ones, such as 7, gets no background.
    b.SetPicture(dir.filePath(QStringLiteral("none.png")), QString(), QString(), QString());
    b.SetEventHandler(&owner, true);
    ASSERT_EQ(b.GetNormalPixmap(), nullptr);
    struct Case { int state; bool background; };
    for (const Case &c : {Case{0, true}, Case{3, true}, Case{4, true}, Case{7, false}}) {
        SCOPED_TRACE(c.state);
        b.SetState(c.state);
        const QImage img = Paint(b);
        EXPECT_EQ(img.pixelColor(30, 2).alpha() > 0, c.background);
    }
    EXPECT_TRUE(owner.calls.isEmpty()) << "caption style asks for no tooltip";
}

TEST_F(PictureTest, ButtonWithoutOwnerDrawsOnlyItsPictures)
{
    QVirBtton b;
    b.Create(QStringLiteral("x"), QRect(0, 0, 40, 40), 1);
    b.SetPicture(Picture("n.png", 20, 20, Qt::red), QString(), QString(), QString());
    EXPECT_TRUE(b.MousePress(QPoint(5, 5)));
    EXPECT_EQ(b.GetState(), 0) << "without an owner a press changes nothing";
    b.SetState(3);
    // Hover would take a background from the owner; with none set, only the normal picture is
    // painted.
    const QImage img = Paint(b);
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(2, 2).alpha(), 0);
}

// A toolbar that keeps the default state rule and records what the button
// states are when the repaint comes.
class RecordingBar : public QVirToolBar
{
public:
    QStringList calls;
    // Bttons() gives the main list only, so extra buttons do not appear: the three buttons of the
    // first toolbar test leave two numbers.
    void OnRepaint() override
    {
        QString s = QStringLiteral("repaint");
        for (QVirBtton *b : Bttons())
            s += QStringLiteral(" %1").arg(b->GetState());
        calls << s;
    }
    void OnBtClick(int uID) override { calls << QStringLiteral("click %1").arg(uID); }
};

TEST(ToolBarTest, LaterButtonWinsMissLeavesZeroReleaseClears)
{
    RecordingBar bar;
    // The buttons cover x 0 to 39, 20 to 59 and 30 to 69. At 25 the first two are hit and the
    // later one wins; at 65 only the extra one is left.
    bar.AddBtton(&bar, QStringLiteral("a"), 1, QRect(0, 0, 40, 40));
    bar.AddBtton(&bar, QStringLiteral("b"), 2, QRect(20, 0, 40, 40));
    bar.AddExtraBtton(&bar, QStringLiteral("c"), 3, QRect(30, 0, 40, 40));

    EXPECT_TRUE(bar.MousePress(QPoint(25, 5)));
    EXPECT_EQ(bar.GetPressedID(), 2) << "the main list is asked first, last to first";
    EXPECT_EQ(bar.calls, Lines({"repaint 0 0", "click 2"}))
        << "the default OnBtState resets the pressed button before the repaint";

    // A release that hits nothing returns false, yet still ends the press and clears the pressed
    // id.
    EXPECT_TRUE(bar.MouseRelease(QPoint(500, 500)) == false);
    EXPECT_FALSE(bar.IsMouseDown());
    EXPECT_EQ(bar.GetPressedID(), 0);

    EXPECT_TRUE(bar.MousePress(QPoint(65, 5)));
    EXPECT_EQ(bar.GetPressedID(), 3);

    // A press on empty space also counts as mouse down, so IsMouseDown alone does not tell that a
    // button was hit.
    EXPECT_FALSE(bar.MousePress(QPoint(100, 100)));
    EXPECT_EQ(bar.GetPressedID(), 0);
    EXPECT_TRUE(bar.IsMouseDown());
}

TEST(ToolBarTest, LookupByIdActsOnTheFirstAndIgnoresMissingIds)
{
    constexpr int twice = 5, missing = 6;
    RecordingBar bar;
    bar.AddBtton(&bar, QStringLiteral("a"), twice, QRect(0, 0, 10, 10));
    bar.AddBtton(&bar, QStringLiteral("b"), twice, QRect(50, 0, 10, 10));
    EXPECT_EQ(bar.GetBttonRect(twice), QRect(0, 0, 10, 10));
    EXPECT_EQ(bar.GetBttonRect(missing), QRect());
    EXPECT_EQ(bar.FindBtton(missing), nullptr);
    // Calls with an unknown id do nothing, and moving the shared id moves only the button added
    // first.
    bar.MoveBtton(missing, QRect(1, 1, 1, 1));
    bar.SetBttonVisible(missing, false);
    bar.MoveBtton(twice, QRect(100, 0, 10, 10));
    EXPECT_EQ(bar.Bttons()[0]->GetRect(), QRect(100, 0, 10, 10));
    EXPECT_EQ(bar.Bttons()[1]->GetRect(), QRect(50, 0, 10, 10));
}

TEST(ToolBarTest, DrawNeedsAnOwnerAndInitKeepsTheTip)
{
    RecordingBar bar;
    bar.AddBtton(&bar, QStringLiteral("STRING_SCAN"), 1, QRect(0, 0, 40, 40));
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        bar.Draw(&p);
    }
    EXPECT_EQ(img.pixelColor(20, 2).alpha(), 0) << "nothing before Init";
    QWidget w;
    bar.Init(&w, &bar);
    QTitleTip *tip = bar.GetTip();
    ASSERT_NE(tip, nullptr);
    // A pointer taken from GetTip stays the current one, as a second Init makes no new tip.
    bar.Init(&w, &bar);
    EXPECT_EQ(bar.GetTip(), tip);
    {
        QPainter p(&img);
        bar.Draw(&p);
    }
    EXPECT_GT(img.pixelColor(20, 2).alpha(), 0);
}

TEST(SliderTest, PointerMapsLinearlyAndTruncates)
{
    RecordingOwner owner;
    struct Case { int x; int value; };
    // The value is 10 + (x - 100) * 590 / 90, cut to a whole number: 145 gives 10 + 295, and 189
    // gives 10 + 583, so the last column reaches 593 and not 600. 99 and 190 miss the track and
    // leave the start value.
    const Case cases[] = {{100, 10}, {145, 305}, {189, 593}, {99, 10}, {190, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        QVirSlider slider(&owner, QRect(100, 0, 90, 10), 10, 600);
        const bool inside = c.x >= 100 && c.x <= 189;
        EXPECT_EQ(slider.MousePress(QPoint(c.x, 5)), inside);
        EXPECT_EQ(slider.GetValue(), c.value);
    }
}

TEST(SliderTest, ReleaseBeyondTheTrackLeavesTheRangeThenReports)
{
    RecordingOwner owner;
    struct Case { int x; int value; };
    // A release is not limited to the track: -50 * 590 / 90 = -327.8 is cut towards zero to -327,
    // and 200 * 590 / 90 to 1311. Owners must expect values outside the range, here -317 and 1321.
    for (const Case &c : {Case{50, 10 - 327}, Case{300, 10 + 1311}}) {
        SCOPED_TRACE(c.x);
        owner.calls.clear();
        QVirSlider slider(&owner, QRect(100, 0, 90, 10), 10, 600);
        ASSERT_TRUE(slider.MousePress(QPoint(120, 5)));
        const int before = slider.GetValue();
        EXPECT_FALSE(slider.MouseMove(QPoint(c.x, 5))) << "moves outside change nothing";
        EXPECT_EQ(slider.GetValue(), before);
        EXPECT_TRUE(slider.MouseMove(QPoint(145, 5))) << "the drag resumes inside";
        EXPECT_TRUE(slider.MouseRelease(QPoint(c.x, 5)));
        EXPECT_EQ(slider.GetValue(), c.value);
        EXPECT_FALSE(slider.IsDragging());
        EXPECT_EQ(owner.calls, Lines({"release"}));
    }
}

TEST(SliderTest, PressOutsideStartsNoDrag)
{
    RecordingOwner owner;
    QVirSlider slider(&owner, QRect(100, 0, 90, 10), 10, 600);
    // The track ends at row 9, so this press misses and the later calls inside the track find no
    // drag to continue.
    EXPECT_FALSE(slider.MousePress(QPoint(120, 20)));
    EXPECT_FALSE(slider.MouseMove(QPoint(120, 5)));
    EXPECT_FALSE(slider.MouseRelease(QPoint(120, 5)));
    EXPECT_EQ(slider.GetValue(), 10);
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST(SliderTest, HandlePositionAndDegenerateRanges)
{
    // The way back is 100 + (value - 10) * 90 / 590: 305 gives 145, and 600 gives 190 while the
    // last column is 189.
    QVirSlider slider(nullptr, QRect(100, 10, 90, 11), 10, 600);
    EXPECT_EQ(slider.GetHandlePos(), QPoint(100, 15));
    slider.SetValue(600);
    EXPECT_EQ(slider.GetHandlePos().x(), 190) << "one pixel right of the last column";
    slider.SetValue(305);
    EXPECT_EQ(slider.GetHandlePos().x(), 145);

    QVirSlider flat(nullptr, QRect(0, 0, 50, 10), 7, 7);
    // With minimum equal to maximum that mapping would divide by zero, so the handle stays at the
    // left end. SetValue keeps the 9 without limiting it to the range.
    flat.SetValue(9);
    EXPECT_EQ(flat.GetHandlePos().x(), 0);
    // An empty range (the property panel without a camera) takes no drag at all.
    EXPECT_FALSE(flat.MousePress(QPoint(25, 5)));
    EXPECT_FALSE(flat.MouseMove(QPoint(40, 5)));
    EXPECT_EQ(flat.GetValue(), 9);
    EXPECT_EQ(flat.GetHandlePos().x(), 0);
    // Here the width would be the zero divisor; the result is 0, which is also the minimum.
    QVirSlider narrow(nullptr, QRect(0, 0, 0, 10), 0, 100);
    EXPECT_EQ(narrow.SetFromX(QPoint(30, 0)), 0);
}

TEST(EditTest, FocusMovesBetweenBoxesInTheOrderOwnersRelyOn)
{
    UseScale(1024, 768);
    RecordingOwner owner;
    QVirEdit a(&owner, QRect(0, 0, 50, 20), 1);
    QVirEdit b(&owner, QRect(0, 30, 50, 20), 2);
    // The owner places the caret: on a focus update it sets both boxes, turning one on and the
    // other off.
    owner.onFocusUpdate = [&](int id) {
        a.SetCaret(id == 1);
        b.SetCaret(id == 2);
    };
    // Each press goes to both boxes, as a miss is how a box learns to give up its focus. It does
    // so without telling the owner, so only the newly focused box leaves lines.
    for (QVirEdit *e : {&a, &b})
        e->MousePress(QPoint(10, 10));
    EXPECT_EQ(owner.calls, Lines({"focus 1", "focusupdate 1", "repaint"}));
    EXPECT_TRUE(a.IsFocused() && a.GetCaret());
    owner.calls.clear();
    for (QVirEdit *e : {&a, &b})
        e->MousePress(QPoint(10, 40));
    EXPECT_EQ(owner.calls, Lines({"focus 2", "focusupdate 2", "repaint"}));
    EXPECT_FALSE(a.IsFocused());
    EXPECT_FALSE(a.GetCaret());
    EXPECT_TRUE(b.GetCaret());
    a.ToggleCaret();
    EXPECT_FALSE(a.GetCaret()) << "only the focused box toggles";
    owner.calls.clear();
    b.SetText(QString());
    EXPECT_EQ(owner.calls, Lines({"text 2 ''"}));
}

TEST(EditTest, FocusedBoxDrawsItsCaretRightOfTheText)
{
    UseScale(1024, 768);
    RecordingOwner owner;
    QVirEdit box(&owner, QRect(0, 0, 100, 30), 1);
    box.SetText(QStringLiteral("12"));
    box.MousePress(QPoint(5, 5));
    QImage img(100, 30, QImage::Format_ARGB32);
    // Read after the text is set, as the caret stands right of the centred text: past the middle,
    // 50, plus half the text width.
    const QLine caret = box.CaretLine();
    EXPECT_GT(caret.x1(), 50 + box.GetTextSize().width() / 2);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        box.SetCaret(on);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setPen(Qt::black);
        box.Draw(&p);
        p.end();
        EXPECT_EQ(img.pixelColor(caret.x1(), 15) == QColor(Qt::black), on);
    }
}

TEST(ListTest, ComboOpensSelectsAndClosesThroughItsList)
{
    UseScale(1024, 768);
    RecordingOwner owner;
    QVirCombox box(&owner, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                   QRect(0, 0, 80, 20), 20, 4);
    EXPECT_EQ(box.GetText(), QStringLiteral("a"));
    EXPECT_TRUE(box.MousePress(QPoint(10, 10)));
    EXPECT_TRUE(box.IsOpen());
    owner.calls.clear();
    // The box's last row is 19; 25 pixels below it, with rows 20 high, is row 25 / 20 = 1, the
    // second item.
    EXPECT_TRUE(box.MousePress(QPoint(10, 19 + 25))) << "second row of the list";
    EXPECT_EQ(box.GetText(), QStringLiteral("b"));
    EXPECT_EQ(owner.calls.first(), QStringLiteral("text 4 'b'"));
    EXPECT_TRUE(box.MouseRelease(QPoint(10, 19 + 25)));
    EXPECT_FALSE(box.GetList()->IsVisible());
    EXPECT_TRUE(box.MousePress(QPoint(10, 10)));
    EXPECT_TRUE(box.MousePress(QPoint(10, 10)));
    EXPECT_FALSE(box.IsOpen()) << "a second press on the box closes it";

    // The choice is kept by text and not by position: b stays when the new items have it, while
    // with x and y the box falls back to the first item, where the old position would give y.
    box.SetItems({QStringLiteral("x"), QStringLiteral("b")});
    EXPECT_EQ(box.GetText(), QStringLiteral("b"));
    box.SetItems({QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(box.GetText(), QStringLiteral("x"));
    box.SetItems({});
    EXPECT_EQ(box.GetText(), QString());
}

TEST(ListTest, RowsOfHeightZeroHitNothing)
{
    QVirList list(nullptr, QPoint(0, 0), 50, 0, {QStringLiteral("a"), QStringLiteral("b")});
    // The list is shown first, so the misses come from the row height of 0, by which a y cannot be
    // divided, and not from a hidden list.
    list.Show();
    EXPECT_EQ(list.HitRow(QPoint(10, 0)), -1);
    EXPECT_FALSE(list.MousePress(QPoint(10, 0)));
    list.SetItemHeight(10);
    // With rows of 10, y 15 is row 1, and y 25 would be row 2, past the two items.
    EXPECT_EQ(list.HitRow(QPoint(10, 15)), 1);
    EXPECT_EQ(list.HitRow(QPoint(10, 25)), -1);
}

TEST(RadioTest, PressReportsStateClickRepaint)
{
    UseScale(1024, 768);
    RecordingOwner owner;
    QVirRadio radio(&owner, QRect(0, 0, 80, 20), 3, QStringLiteral("r"));
    EXPECT_TRUE(radio.MousePress(QPoint(5, 5)));
    // Unlike the button, the radio reports its click before the repaint.
    EXPECT_EQ(owner.calls, Lines({"state 3", "click 3", "repaint"}));
    EXPECT_FALSE(radio.MousePress(QPoint(90, 5)));
    EXPECT_FALSE(radio.IsPressed());
}

} // namespace

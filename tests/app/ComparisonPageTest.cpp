// The comparison page without cameras: layout, pane counts, the lock, the page snapshot,
// the toolbars and bad input.
#include "../views/FakeMarkLayer.h"
#include "CommandIds.h"
#include "ComparisonFixture.h"
#include "FailureTexts.h"
#include "FullDisk.h"
#include "LangPackage.h"
#include "LiveMarkLayers.h"
#include "MarkLayerCore.h"
#include "QContrastToolBar.h"
#include "QDefinedSplitWidget.h"
#include "QSnapTipWidget.h"
#include "QVideoMarkTopWidget.h"
#include "QVideoWidget.h"
#include "QWinMarkToolBar.h"
#include "QvideoMarkWidget.h"
#include "QVirBtton.h"
#include "QVirEdit.h"
#include "TempFolder.h"
#include "VideoMarkLayer.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// Expected message texts are fetched through the same lookup the program uses, so the comparisons
// don't depend on the language in use.
QString lang(const char *id) { return GetLangString(QLatin1String(id)); }

// Delivers a hand-made mouse event straight to the widget, synchronously and without hit testing,
// so its effects are there when the call returns. buttons is the state after the event: a press
// passes the left button, a release passes NoButton.
void Mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // Qt reports no causing button for a move; the held button shows only in buttons.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The tests share a page that is already on screen with four panes. They drive it by command ids
// or mouse events, then read back the panes, the files on disk or the calls the fake services
// recorded.
class ComparisonPage : public ComparisonFixture
{
protected:
    // The base SetUp must run first, because Open builds and shows the window on what it prepares.
    void SetUp() override
    {
        ComparisonFixture::SetUp();
        Open();
    }
    // Changes the number of panes without the dialog. The number has to be set before
    // ChangePaneCount, which takes no argument.
    void count(int n)
    {
        page()->SetPaneCount(n);
        page()->ChangePaneCount();
    }
    // Types into the pane-count field and confirms.
    void confirmCount(const QString &text)
    {
        // The field is clicked before the text is set, so that the text goes to the count field
        // and not just into the bare line edit. If Edit(0) is null nothing is typed, and the
        // confirm works with what the dialog already holds.
        QDefinedSplitWidget *d = page()->GetSplitDialog();
        d->LineEdit()->clear();
        if (QVirEdit *box = d->Edit(0)) {
            QTest::mouseClick(d, Qt::LeftButton, {}, box->GetRect().center());
            d->LineEdit()->setText(text);
        }
        page()->HandleBtnInd(CommandIds::SplitDefinedConfirm);
    }
};

// Fixed sizes and corners are checked first, then general rules for every count from 1 to 18, then
// the change of the bottom margin when the bar folds.
TEST_F(ComparisonPage, LayoutTableAt1024x768)
{
    // Checks of the layout rules at 1024 x 768, scale 1: the right and bottom edges are
    // the last pixels, margins 2, bottom margin 52.
    struct Check {
        // The size that every pane must have. Uneven divisions are rounded down for all panes
        // alike, so no pane is wider or taller than its neighbours.
        int n, w, h;
        // Corners that must occur among the panes, in no particular order; for the larger counts
        // this is only a sample.
        std::vector<QPoint> at;
    };
    // The usable area is 1023 - 2 - 2 = 1019 wide and 767 - 2 - 52 = 713 high, with gaps of 2
    // between panes. Seven panes take four columns: (1019 - 3 * 2) / 4 = 253, so the columns start
    // at 2, 257, 512 and 767. Two rows give (713 - 2) / 2 = 355, and the second starts at 2 + 355
    // + 2 = 359.
    const Check checks[] = {
        {1, 1019, 713, {{2, 2}}},
        {2, 508, 713, {{2, 2}, {512, 2}}},
        {3, 338, 713, {{2, 2}, {342, 2}, {682, 2}}},
        {4, 508, 355, {{2, 2}, {512, 2}, {2, 359}, {512, 359}}},
        {5, 338, 355, {{2, 2}, {342, 2}, {682, 2}, {2, 359}, {342, 359}}},
        {7, 253, 355, {{2, 2}, {257, 2}, {512, 2}, {767, 2}, {2, 359}}},
        {18, 111, 355, {{2, 2}, {115, 2}, {906, 2}, {2, 359}, {906, 359}}},
    };
    for (const Check &c : checks) {
        count(c.n);
        ASSERT_EQ(page()->Panes().size(), c.n);
        std::vector<QPoint> got;
        for (QConstrastSigWidget *p : page()->Panes()) {
            EXPECT_EQ(p->size(), QSize(c.w, c.h)) << c.n << " panes";
            // After a layout, the remembered home position must be the one the pane really has.
            EXPECT_EQ(p->Home(), p->pos());
            got.push_back(p->pos());
        }
        for (const QPoint &p : c.at)
            EXPECT_NE(std::find(got.begin(), got.end(), p), got.end()) << c.n << " panes, no pane at " << p.x()
                                                                      << "," << p.y();
    }
    // Every count: one row up to three, two rows of (n + 1) / 2 columns above; the panes
    // stay inside the page and do not overlap.
    for (int n = 1; n <= 18; ++n) {
        count(n);
        // Sets drop duplicates, so their sizes are the number of different row and column
        // positions in use.
        QSet<int> rows, columns;
        for (int i = 0; i < n; ++i) {
            const QRect g = pane(i)->geometry();
            EXPECT_TRUE(QRect(0, 0, 1024, 768 - 52).contains(g)) << n;
            rows << g.y();
            columns << g.x();
            // Comparing only with earlier panes covers each pair once.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(g.intersects(pane(j)->geometry())) << n << " panes: " << i << " and " << j;
        }
        EXPECT_EQ(rows.size(), n <= 3 ? 1 : 2) << n;
        // An odd count leaves the second row one pane short: seven panes give (7 + 1) / 2 = 4
        // columns, four panes above and three below.
        EXPECT_EQ(columns.size(), n <= 3 ? n : (n + 1) / 2) << n;
    }
    // The folded bar gives the panes the bottom: the margin becomes 2.
    count(1);
    page()->HandleBtnInd(CommandIds::ToolbarCollapsed);
    // With a bottom margin of 2 the height is 767 - 2 - 2 = 763; the width does not change.
    EXPECT_EQ(pane(0)->geometry(), QRect(2, 2, 1019, 763));
    count(4);
    // Pane 2 is the first of the second row. Each row is (763 - 2) / 2 = 380 high, so it starts at
    // 2 + 380 + 2 = 384. The fold must lay out the existing panes again without a new count.
    EXPECT_EQ(pane(2)->geometry(), QRect(2, 384, 508, 380));
    page()->HandleBtnInd(CommandIds::ToolbarExpanded);
    EXPECT_EQ(pane(2)->geometry(), QRect(2, 359, 508, 355));
}

// Going from twelve panes to six must keep the same pane objects, not just equal ones, since their
// pictures live in them. The second half feeds the count field values at and beyond its limits.
TEST_F(ComparisonPage, CountChangesKeepTheFirstPanesAndTheirPictures)
{
    count(12);
    const QString pic = picture(QStringLiteral("a.png"));
    // Kept as pointers so that identity can be compared after the count has changed.
    QList<QConstrastSigWidget *> first;
    for (int i = 0; i < 12; ++i) {
        // With twelve panes the small toolbar is not allowed in any pane; with six it is allowed
        // again, also in panes that lived through the larger count.
        EXPECT_FALSE(pane(i)->IsToolbarAllowed());
        if (i < 6)
            first << pane(i);
    }
    for (int i = 0; i < 3; ++i)
        show(i, pic);
    // Shrinks by way of the dialog, so its confirm path is covered as well as the page's own
    // calls.
    confirmCount(QStringLiteral("6"));
    ASSERT_EQ(page()->Panes().size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pane(i), first[i]);
        EXPECT_TRUE(pane(i)->IsToolbarAllowed());
        // The toolbar shows over the empty panes only.
        EXPECT_EQ(pane(i)->GetToolbar()->isVisible(), i >= 3) << i;
        EXPECT_EQ(view(i)->CurrentImage().isNull(), i >= 3) << i;
    }

    struct Case {
        QString text;
        int panes;
    };
    // Counts above 18 are cut to 18, including one too large for a 64-bit integer, which must not
    // wrap round or turn into 0. An empty field and 0 both give no panes. The 3 in between checks
    // that panes can be made again from none.
    const Case cases[] = {{QStringLiteral("25"), 18}, {QString(), 0}, {QStringLiteral("3"), 3},
                          {QStringLiteral("99999999999999999999"), 18}, {QStringLiteral("0"), 0}};
    for (const Case &c : cases) {
        // A fresh dialog field: the page reads what the field holds at the confirm.
        QDefinedSplitWidget *d = page()->GetSplitDialog();
        d->OnTextChanged(0, c.text);
        page()->HandleBtnInd(CommandIds::SplitDefinedConfirm);
        EXPECT_EQ(page()->Panes().size(), c.panes) << c.text.toStdString();
        // With no panes the current pane is null, so callers of CurrentPane must be ready for
        // that.
        EXPECT_EQ(page()->CurrentPane() == nullptr, c.panes == 0);
    }
}

// A refused edit empties the visible field but keeps the last good number, and the confirm uses
// that number.
TEST_F(ComparisonPage, CountFieldRefusesNonDigits)
{
    QDefinedSplitWidget *d = page()->GetSplitDialog();
    page()->HandleBtnInd(CommandIds::SplitDefined);
    EXPECT_TRUE(d->isVisible());
    // Confirms a valid count first, so the 10 below has to replace a value that was already
    // accepted.
    confirmCount(QStringLiteral("1"));
    QTest::mouseClick(d, Qt::LeftButton, {}, d->Edit(0)->GetRect().center());
    d->LineEdit()->setText(QStringLiteral("10"));
    // Each setText announces a change just as typing does. The second text holds a letter, so
    // exactly one message box must appear.
    d->LineEdit()->setText(QStringLiteral("10x"));
    EXPECT_EQ(messagesWith(lang("STRING_InputNumber")).size(), 1u);
    EXPECT_TRUE(d->LineEdit()->text().isEmpty());
    // The accepted text is kept apart from the line edit, which is empty by now; this is why the
    // confirm still makes ten panes.
    EXPECT_EQ(d->CountText(), QStringLiteral("10"));
    page()->HandleBtnInd(CommandIds::SplitDefinedConfirm);
    EXPECT_EQ(page()->Panes().size(), 10);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(ComparisonPage, LockSendsTurnsAndZoomToEveryPaneElseToTheCurrentOne)
{
    const QString pic = picture(QStringLiteral("p.png"), Qt::red, QSize(200, 150));
    for (int i = 0; i < 4; ++i)
        show(i, pic);
    // A plain click in the pane makes it current. Pane 1 is used so that a command wrongly sent to
    // the first or the last pane would show.
    QTest::mouseClick(pane(1), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(page()->CurrentIndex(), 1);
    auto angles = [&] {
        std::vector<int> a;
        for (int i = 0; i < 4; ++i)
            a.push_back(view(i)->GetAngle());
        return a;
    };
    auto zooms = [&] {
        std::vector<int> z;
        for (int i = 0; i < 4; ++i)
            z.push_back(view(i)->GetZoom());
        return z;
    };
    const auto angle0 = angles();
    page()->HandleBtnInd(CommandIds::RotateLeft90);
    auto a = angles();
    // A turn to the left lowers the angle by 90. While unlocked only pane 1 may change.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], angle0[i] - (i == 1 ? 90 : 0)) << i;

    page()->HandleBtnInd(CommandIds::Lock);
    ASSERT_TRUE(page()->IsLocked());
    page()->HandleBtnInd(CommandIds::RotateLeft90);
    a = angles();
    // Pane 1 has now turned twice and the others once, so the differences are 180 and 90: locking
    // sends the turn on but does not level the angles.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], angle0[i] - (i == 1 ? 180 : 90)) << i;

    // The wheel over pane 3 zooms every pane while locked ...
    auto z0 = zooms();
    const QPoint at = view(3)->GetImageRect().center();
    // An angle delta of 120 is one notch of an ordinary wheel, away from the user, which zooms in.
    QWheelEvent wheel(QPointF(at), QPointF(view(3)->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to pane 3 while pane 1 is current, so the pane under the pointer and the current pane
    // can be told apart.
    QApplication::sendEvent(view(3), &wheel);
    auto z = zooms();
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(z[i], z0[i]) << i;
    // ... and only the current pane when not, also when the pointer is over another.
    page()->HandleBtnInd(CommandIds::Lock);
    // The zooms are read again because the locked wheel step changed them all.
    z0 = zooms();
    QApplication::sendEvent(view(3), &wheel);
    z = zooms();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(z[i] > z0[i], i == 1) << i;

    // 302 and 303 reach only the current pane, locked or not.
    page()->HandleBtnInd(CommandIds::Lock);
    page()->HandleBtnInd(CommandIds::OpenPicture);
    // The lock is on, so a command passed to every pane would have asked four times. The fake has
    // no path queued, which acts as a cancelled dialog.
    EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::OpenFile).size(), 1u);
    page()->HandleBtnInd(CommandIds::OpenVideo);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pane(i)->GetToolbar()->isVisible(), i == 1) << "no camera list: the toolbar of the asking pane";
}

TEST_F(ComparisonPage, SnapshotSavesThePageAboveTheBarAndShowsTheTip)
{
    page()->HandleBtnInd(CommandIds::Scan);
    QSnapTipWidget *tip = page()->GetSnapTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    // The picture is read back from disk, which proves that the file was written and can be
    // decoded, not only that a path was set.
    const QImage saved(tip->GetFilePath());
    ASSERT_FALSE(saved.isNull());
    // The lowest 50 pixels of the page are left out: a page 768 high gives a picture 718 high.
    EXPECT_EQ(saved.size(), QSize(page()->width(), page()->height() - 50));
    EXPECT_TRUE(tip->GetFilePath().startsWith(window->WorkFolder()));
    // Hidden by hand so that the last check can tell whether the failed snapshot showed it again.
    tip->hide();

    // A save folder under a plain file cannot be made: an error box and no tip.
    QFile plain(program.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A folder cannot be created below a path that is a plain file, so the save fails whatever
    // rights the user has.
    window->picturePath = plain.fileName() + QStringLiteral("/pictures");
    const auto before = ui.callsOf(FakeUiServices::Kind::Message).size();
    page()->HandleBtnInd(CommandIds::Scan);
    const auto boxes = ui.callsOf(FakeUiServices::Kind::Message);
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().title, lang("STRING_TITLE"));
    EXPECT_EQ(boxes.back().icon, QMessageBox::Critical);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(ComparisonPage, SnapshotsOnAFullDiskLeaveNoPictureAndSaySo)
{
    // The video page's frozen picture and this page's snapshot: with no byte left, and with a
    // few (the picture cut off), nothing is left under a picture's name or beside it.
    const QString frozen = TempFolder::File(QStringLiteral("tempvrex.bmp"));
    QImage still(640, 480, QImage::Format_RGB32);
    still.fill(Qt::darkGreen);
    ASSERT_TRUE(still.save(frozen));
    struct Case {
        const char *what;
        std::function<void()> snap;
    };
    // Each case switches to its own page first, because the cases run in turn on one window. The
    // paused flag is set only around the command, so it doesn't leak into the next round.
    const Case saves[] = {
        {"frozen picture",
         [&] {
             window->switchToVideo();
             window->EditValues().paused = true;
             window->Pages()->videoPage->HandleBtnInd(CommandIds::Scan);
             window->EditValues().paused = false;
         }},
        {"comparison page",
         [&] {
             window->switchToPresent();
             page()->HandleBtnInd(CommandIds::Scan);
         }},
    };
    const QString folder = window->WorkFolder();
    // The folder is made while there is still room, so the failure under test is the writing of
    // the picture and not the making of the folder.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Case &c : saves)
        for (rlim_t bytesLeft : {rlim_t(0), rlim_t(3000)}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << bytesLeft << " bytes left");
            // Forgets the boxes of earlier rounds, so each round can demand exactly one.
            ui.calls.clear();
            {
                FullDisk disk(bytesLeft);
                // If the limit were not in force the saves would succeed, and the checks below
                // would not be about a full disk.
                ASSERT_TRUE(disk.active());
                c.snap();
            }
            // Hidden files are listed too, so a leftover partial file with a dot name also counts.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
            const auto boxes = ui.callsOf(FakeUiServices::Kind::Message);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
            EXPECT_EQ(boxes[0].text, SnapshotCannotSaveText(folder));
        }
    QFile::remove(frozen);
}

// A picture that fails to decode must raise one box and keep the old image, whether it came from
// the dialog, from a scan or from an import of several files.
TEST_F(ComparisonPage, BadPicturesLeaveTheViewAsItWas)
{
    const QString good = picture(QStringLiteral("good.png"), Qt::green);
    show(0, good);
    const QImage before = view(0)->CurrentImage();
    // The name says PNG but the content is text, so the failure comes only when the file is
    // decoded.
    QFile bad(program.filePath(QStringLiteral("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    ui.pathAnswers.push_back(bad.fileName());
    pane(0)->HandleBtnInd(CommandIds::OpenPicture);
    // Decoding finishes after the command returns; without this wait the box and the view would be
    // checked too early.
    settlePanes();
    EXPECT_EQ(messagesWith(lang("STRING_ImageEmpty")).size(), 1u);
    EXPECT_EQ(view(0)->CurrentImage(), before);

    // 301 without a camera yields no file: the same box, the view unchanged.
    pane(0)->HandleBtnInd(CommandIds::ScanToCompare);
    settlePanes();
    // The count runs on from the first failure, so 2 means one more box.
    EXPECT_EQ(messagesWith(lang("STRING_ImageEmpty")).size(), 2u);
    EXPECT_EQ(view(0)->CurrentImage(), before);

    // Import fills the panes in order; with no panes it asks nothing.
    ui.filesAnswers.push_back({good, bad.fileName(), good});
    page()->HandleBtnInd(CommandIds::Import);
    settlePanes();
    EXPECT_FALSE(view(2)->CurrentImage().isNull());
    EXPECT_TRUE(view(3)->CurrentImage().isNull());
    page()->GetSplitDialog()->OnTextChanged(0, QString());
    page()->HandleBtnInd(CommandIds::SplitDefinedConfirm);
    ASSERT_TRUE(page()->Panes().isEmpty());
    const auto asked = ui.callsOf(FakeUiServices::Kind::OpenFiles).size();
    page()->HandleBtnInd(CommandIds::Import);
    // With no panes there is no current pane either. Deleting and turning must simply do nothing.
    page()->HandleBtnInd(CommandIds::DeletePane);
    page()->HandleBtnInd(CommandIds::RotateLeft90);
    EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::OpenFiles).size(), asked);
}

TEST_F(ComparisonPage, PaneToolbarSitsInTheMiddleAndHidesAtItsClick)
{
    QConstrastSigToolbar *bar = pane(0)->GetToolbar();
    EXPECT_EQ(bar->size(), QSize(370, 80));
    const int ids[] = {301, 302, 303};
    // Buttons 50 wide with gaps of 5, starting at 5: 5, 60, 115.
    const QPoint at[] = {{5, 25}, {60, 25}, {115, 25}};
    ASSERT_EQ(bar->Bttons().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar->Bttons()[i]->GetID(), ids[i]);
        EXPECT_EQ(bar->Bttons()[i]->GetRect(), QRect(at[i], QSize(50, 50)));
    }
    pane(0)->resize(400, 300);
    EXPECT_EQ(bar->pos(), QPoint(115, 100));

    // A click hides the bar before the command leaves.
    QWidget holder;
    holder.resize(400, 300);
    holder.show();
    // A toolbar outside any pane, so nothing can show it again after the click. The holder owns it
    // and deletes it.
    auto *alone = new QConstrastSigToolbar(&holder);
    alone->show();
    bool hiddenAtCommand = false;
    // The slot runs inside the click, at the moment the command is sent, so it records the state
    // the receiver would see.
    QObject::connect(alone, &QConstrastSigToolbar::PostVBtCmd, [&] { hiddenAtCommand = alone->isHidden(); });
    QTest::mouseClick(alone, Qt::LeftButton, {}, QRect(at[1], QSize(50, 50)).center());
    EXPECT_TRUE(hiddenAtCommand);
    // In a pane, the cancelled dialog brings it back over the empty pane.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QRect(at[1], QSize(50, 50)).center());
    EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::OpenFile).size(), 1u);
    EXPECT_TRUE(bar->isVisible());
    // The press went on to the pane, which became current.
    QTest::mouseClick(pane(2)->GetToolbar(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(page()->CurrentIndex(), 2);
}

TEST_F(ComparisonPage, ComparisonToolbarButtonsMarkerAndFold)
{
    QContrastToolBar *bar = page()->GetToolbar();
    const int W = bar->GetBarRect().width();
    ASSERT_EQ(W, 1024);
    ASSERT_EQ(bar->Bttons().size(), 17);
    const std::map<int, int> xs = {{301, 230}, {507, 365}, {502, 690}, {501, 735}, {504, 780}, {505, 825}, {304, 970}};
    for (QVirBtton *b : bar->Bttons())
        if (xs.count(b->GetID()))
            EXPECT_EQ(b->GetRect().x(), W - (1024 - xs.at(b->GetID()))) << b->GetID();
    // The marker stands on the button of the layout chosen last; four panes at start.
    const std::pair<int, int> marks[] = {{504, 780}, {502, 690}, {501, 735}, {505, 825}, {503, 780}};
    EXPECT_EQ(bar->MarkerX(), 780);
    for (auto [id, x] : marks) {
        bar->OnBtClick(id);
        EXPECT_EQ(bar->MarkerX(), x) << id;
    }
    page()->HandleBtnInd(CommandIds::SplitDefinedClose);

    // Folding tells the page first, then the bar shrinks; unfolding likewise.
    std::vector<std::pair<int, int>> told;
    // Stores the bar's height at the moment of each command, which shows whether the command left
    // before or after the resize.
    QObject::connect(bar, &QContrastToolBar::PostVBtCmd, [&](int id) { told.emplace_back(id, bar->height()); });
    const QPoint handle = bar->GetHandleRect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, handle);
    ASSERT_TRUE(bar->IsCollapsed());
    EXPECT_LT(bar->height(), 70);
    ASSERT_FALSE(told.empty());
    // Height 70 with command 901 means the page was told while the bar was still unfolded.
    EXPECT_EQ(told.back(), std::make_pair(901, 70));
    EXPECT_EQ(page()->MarginBottom(), 2);
    const int folded = bar->height();
    // The handle moves when the bar folds, so its place is asked for again. A press alone is
    // enough to unfold.
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->GetHandleRect().center());
    EXPECT_EQ(told.back(), std::make_pair(902, folded));
    EXPECT_EQ(bar->height(), 70);
    EXPECT_EQ(page()->MarginBottom(), 52);
    // Placing the page unfolds the bar without a word.
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->GetHandleRect().center());
    // Counted after the fold, whose own command is expected; only SetViewRect must stay silent.
    const auto toldBefore = told.size();
    page()->SetViewRect(0, 0, 1024, 768);
    EXPECT_FALSE(bar->IsCollapsed());
    EXPECT_EQ(told.size(), toldBefore);
}

TEST_F(ComparisonPage, MarkCommandsReachTheCurrentPaneOrAllWhenLockedAndToolsEveryPane)
{
    // These live on the stack while the views hold bare pointers to them, so they must be detached
    // before the test ends.
    FakeMarkLayer layers[4];
    for (int i = 0; i < 4; ++i)
        view(i)->SetMarkLayer(&layers[i]);
    page()->MakeCurrent(pane(2));
    struct Case {
        int id;
        QString call;
        int markType; // tools: one choice holds on every pane, locked or not
    };
    // The first three are one-off commands with no mark type. The last three choose a tool and
    // must also finish any open text entry.
    const Case cases[] = {{134, QStringLiteral("ClearMarks"), 0}, {135, QStringLiteral("Undo"), 0},
                          {136, QStringLiteral("Redo"), 0},       {202, QStringLiteral("FinishTextEdit"), 2},
                          {205, QStringLiteral("FinishTextEdit"), 9}, {125, QStringLiteral("FinishTextEdit"), 8}};
    for (bool locked : {false, true}) {
        if (locked)
            page()->HandleBtnInd(CommandIds::Lock);
        for (const Case &c : cases) {
            for (FakeMarkLayer &l : layers) {
                // Both the calls and the mark type are reset, so a value left by the previous
                // command cannot pass for this one.
                l.calls.clear();
                l.markType = 0;
            }
            page()->HandleBtnInd(c.id);
            for (int i = 0; i < 4; ++i) {
                // Unlocked, 135 reaches only pane 2, while 202 reaches all four because it chooses
                // a tool.
                const bool reached = locked || i == 2 || c.markType != 0;
                EXPECT_EQ(layers[i].calls.contains(c.call), reached) << c.id << " pane " << i << " locked " << locked;
                if (c.markType)
                    EXPECT_EQ(layers[i].markType, reached ? c.markType : 0) << c.id << " pane " << i;
            }
        }
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view(i)->GetMode(), ViewMode::Draw) << i;
    EXPECT_EQ(view(2)->GetMode(), ViewMode::Draw);
    // A relayout closes every pane's open text entry.
    for (FakeMarkLayer &l : layers)
        l.calls.clear();
    page()->HandleBtnInd(CommandIds::ToolbarCollapsed);
    for (FakeMarkLayer &l : layers)
        EXPECT_TRUE(l.calls.contains(QStringLiteral("HideTextEdit")));
    for (int i = 0; i < 4; ++i)
        view(i)->SetMarkLayer(nullptr);
    // New panes take the page's tool: one in place of an emptied pane, and added ones.
    page()->HandleBtnInd(CommandIds::Lock);
    page()->HandleBtnInd(CommandIds::DeletePane);
    // Going down to three and back to four drops one pane and creates a new one, which must start
    // in drawing mode although no tool was chosen since.
    page()->HandleBtnInd(CommandIds::SplitThree);
    page()->HandleBtnInd(CommandIds::SplitFour);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view(i)->GetMode(), ViewMode::Draw) << "new pane " << i;
}

// The panes' own annotation layers, drawn on through their input layers.
class PaneMarks : public ComparisonPage
{
protected:
    // Every pane needs a fitted picture before it can be drawn on. The checks make sure the view
    // uses its own live layers and no fake.
    void SetUp() override
    {
        ComparisonPage::SetUp();
        const QString path = picture(QStringLiteral("marks.png"));
        for (int i = 0; i < 4; ++i) {
            show(i, path);
            ASSERT_NE(view(i)->GetLiveMarkLayers(), nullptr) << i;
            EXPECT_EQ(view(i)->GetMarkLayer(), view(i)->GetLiveMarkLayers()) << i;
        }
    }
    // Every pane in drawing mode with the tool of the annotation toolbar's button id.
    void tool(int id, int toolType)
    {
        window->MarkToolBar()->SetCurBtnID(id);
        window->Pens().SetCurToolType(toolType);
        page()->HandleBtnInd(CommandIds::Lock);
        page()->HandleBtnInd(id);
        page()->HandleBtnInd(CommandIds::Lock);
        ASSERT_FALSE(page()->IsLocked());
    }
    QWidget *input(int i) { return view(i)->GetLiveMarkLayers()->InputLayer(); }
    const MarkLayerCore &core(int i) { return view(i)->GetLiveMarkLayers()->DrawLayer()->Core(); }
    // The middle of the picture in view coordinates, so it stays on the picture however the view
    // has scaled or moved it.
    QPoint centre(int i) { return view(i)->ViewMatrix().map(view(i)->ImageRect().center()); }
    // Draws from 20 left and 10 above the centre to 30 right and 15 below, a span of 50 by 25. The
    // move in between makes it a real drag and not a jump.
    void drag(int i)
    {
        const QPoint c = centre(i);
        Mouse(input(i), QEvent::MouseButtonPress, c - QPoint(20, 10), Qt::LeftButton);
        Mouse(input(i), QEvent::MouseMove, c, Qt::LeftButton);
        Mouse(input(i), QEvent::MouseMove, c + QPoint(30, 15), Qt::LeftButton);
        Mouse(input(i), QEvent::MouseButtonRelease, c + QPoint(30, 15), Qt::NoButton);
    }
    // Counts the marks not flagged as hidden. An undone mark can stay in the list for redo, so the
    // length of the list says nothing about what is visible.
    size_t shown(int i)
    {
        size_t n = 0;
        for (const auto &m : core(i).Marks())
            n += m->m_hidden ? 0 : 1;
        return n;
    }
};

TEST_F(PaneMarks, DragOnAPaneMakesItCurrentAndMarksOnlyIt)
{
    // Picture files: the views have no device, the press holds no frames.
    tool(122, 1);
    // Pane 0 is made current so that the change to pane 2 can only come from the drag.
    page()->MakeCurrent(pane(0));
    // Mouse sends events without regard to visibility, so it is checked here that a real user
    // could reach the input layer.
    ASSERT_FALSE(input(2)->isHidden());
    drag(2);
    EXPECT_EQ(page()->CurrentPane(), pane(2));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(core(i).Marks().size(), i == 2 ? 1u : 0u) << "pane " << i;
}

TEST_F(PaneMarks, TextBoxOpensOverThePressedPointAndTheMarkStaysThere)
{
    tool(128, 7);
    // If pane 3 sat at the page's origin, a box placed without regard to the pane's position would
    // pass as well.
    ASSERT_NE(pane(3)->Home(), QPoint());
    const QPoint p = centre(3);
    Mouse(input(3), QEvent::MouseButtonPress, p, Qt::LeftButton);
    Mouse(input(3), QEvent::MouseButtonRelease, p, Qt::NoButton);
    EXPECT_EQ(page()->CurrentPane(), pane(3));
    QTextEdit *box = core(3).TextBox();
    ASSERT_NE(box, nullptr);
    // On the screen the box sits over the press, the pane's place on the page included.
    EXPECT_EQ(box->geometry().topLeft(), view(3)->mapToGlobal(p));
    box->setPlainText(QStringLiteral("x"));
    // Choosing the selection tool ends the text entry and turns the box's content into a mark.
    page()->HandleBtnInd(CommandIds::MarkSelect);
    ASSERT_EQ(core(3).Marks().size(), 1u);
    // The mark keeps the pressed point in view coordinates, not the screen position that was used
    // to place the box.
    EXPECT_EQ(core(3).Marks()[0]->m_origin, QPointF(p));
    EXPECT_EQ(core(3).Marks()[0]->m_text, QStringLiteral("x"));
}

TEST_F(PaneMarks, MarkCommandsReachTheCurrentPaneOrEveryPaneWhenLocked)
{
    tool(122, 1);
    for (int i = 0; i < 4; ++i)
        drag(i);
    // The drags left pane 3 current, so the target of the undo is set explicitly.
    page()->MakeCurrent(pane(1));
    page()->HandleBtnInd(CommandIds::MarkUndo);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown(i), i == 1 ? 0u : 1u) << "undo, pane " << i;
    page()->HandleBtnInd(CommandIds::MarkRedo);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown(i), 1u) << "redo, pane " << i;
    page()->HandleBtnInd(CommandIds::Lock);
    // Unlike undo, this takes the marks out of the list altogether, so the list itself is checked
    // and not the visible count.
    page()->HandleBtnInd(CommandIds::MarkDelete);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(core(i).Marks().empty()) << "clear, locked, pane " << i;
}

} // namespace

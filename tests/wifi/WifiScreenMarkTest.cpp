// The screen annotation windows of both programs: the command tables side by side, and
// the Wi-Fi window's four small dialogs.
#include "AnnotationFakes.h"
#include "BuildTraits.h"
#include "CommandIds.h"
#include "FakeUiServices.h"
#include "WifiFullSrnMark.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The Wi-Fi rows run the shared window with the Wi-Fi traits and the Wi-Fi subclass.
std::unique_ptr<QFullSrnMark> MakeWindow(bool wifi, bool subclass, FakeHost &host)
{
    // The guard ends with this function, so the window has to take its Wi-Fi or USB behaviour from
    // the traits while it is constructed; the commands sent later run without this guard.
    BuildTraits::TestGuard guard(wifi ? BuildTraits::wifi() : BuildTraits::usb());
    if (subclass)
        return std::make_unique<WifiFullSrnMark>(nullptr, &host);
    return std::make_unique<QFullSrnMark>(nullptr, &host);
}

TEST(ScreenWindowVariants, CommandTable)
{
    // Tool 2 and mark type 99 stand before each command.
    const struct {
        int id;
        // The tool the host holds after the command; a 2 here or a 99 in markType means that value
        // is left alone. Id 127 sets tool 5 but keeps mark type 99, while 121 and 131 change
        // nothing at all.
        int toolAfter;
        int markType;
        Qt::CursorShape usbCursor, wifiCursor;
    } cases[] = {
        {122, 2, 8, Qt::BitmapCursor, Qt::CrossCursor},  {124, 2, 8, Qt::BitmapCursor, Qt::CrossCursor},
        {125, 4, 8, Qt::CrossCursor, Qt::CrossCursor},   {126, 6, 1, Qt::BitmapCursor, Qt::BitmapCursor},
        {127, 5, 99, Qt::CrossCursor, Qt::CrossCursor}, {128, 7, 10, Qt::IBeamCursor, Qt::IBeamCursor},
        {203, 2, 4, Qt::CrossCursor, Qt::CrossCursor},   {205, 2, 9, Qt::CrossCursor, Qt::CrossCursor},
        {121, 2, 99, Qt::ArrowCursor, Qt::ArrowCursor},  {131, 2, 99, Qt::ArrowCursor, Qt::ArrowCursor},
    };
    const struct {
        // The middle row is the shared window with Wi-Fi traits alone. Expectations look only at
        // wifi, so it must behave exactly as the subclass does.
        bool wifi, subclass;
    } windows[] = {{false, false}, {true, false}, {true, true}};
    for (const auto [wifi, subclass] : windows) {
        FakeHost host;
        std::unique_ptr<QFullSrnMark> screen = MakeWindow(wifi, subclass, host);
        QFullScrnLabelLayerTop &input = screen->InputLayer();
        for (const auto &c : cases) {
            for (ViewType page : {ViewType::Desktop, ViewType::Video, ViewType::Comparison}) {
                SCOPED_TRACE(testing::Message() << (wifi ? "Wi-Fi" : "USB") << subclass << " id " << c.id << " page " << int(page));
                host.viewType = page;
                // Tool, mark type and cursor are put back before each command because the window
                // and host serve the whole table. Ids 122 and 124 expect the same result, so
                // without this 124 would pass on what 122 left behind.
                host.toolType = 2;
                screen->DrawLayer().SetMarkType(99);
                input.setCursor(Qt::ArrowCursor);
                screen->HandleToolBarId(c.id);
                // The commands act on the desktop page only; on the other two pages the three
                // starting values must survive.
                const bool acts = page == ViewType::Desktop;
                EXPECT_EQ(host.toolType, acts ? c.toolAfter : 2);
                EXPECT_EQ(screen->DrawLayer().Core().MarkType(), acts ? c.markType : 99);
                EXPECT_EQ(input.cursor().shape(), acts ? (wifi ? c.wifiCursor : c.usbCursor) : Qt::ArrowCursor);
            }
        }
        // The loop ends on the comparison page, where the commands below would be ignored.
        host.viewType = ViewType::Desktop;

        // 128 with a text open: Wi-Fi turns the text into a mark first.
        MarkLayerCore &core = screen->DrawLayer().Core();
        host.toolType = 7;
        screen->DrawLayer().SetMarkType(QMarkItem::Text);
        core.OnPress({40, 40});
        ASSERT_NE(core.TextBox(), nullptr);
        core.TextBox()->setPlainText(QStringLiteral("typed"));
        screen->HandleToolBarId(CommandIds::MarkText);
        // USB leaves the text box open with no mark made, while Wi-Fi closes it and keeps the
        // typed text as one mark. That mark is what the clearing below has to remove.
        EXPECT_EQ(core.Marks().size(), wifi ? 1u : 0u);
        EXPECT_EQ(core.TextBox() == nullptr, wifi);

        // 134 clears; only USB lets the main window decide the layers again. 137 and 138
        // are USB only.
        screen->HandleToolBarId(CommandIds::MarkDelete);
        EXPECT_TRUE(core.Marks().empty());
        EXPECT_EQ(host.byTool, wifi ? 0 : 1);
        screen->HandleToolBarId(CommandIds::ZoomViewer);
        screen->HandleToolBarId(CommandIds::DesktopScan);
        EXPECT_EQ(host.zoomViewer, wifi ? 0 : 1);
        EXPECT_EQ(host.capture, wifi ? 0 : 1);
    }
}

// Members are built in this order and destroyed in reverse: the traits are set before the window
// is constructed, and the host outlives the window that holds its address.
struct WifiWindow : ::testing::Test
{
    FakeUiServices ui;
    FakeHost host;
    BuildTraits::TestGuard guard{BuildTraits::wifi()};
    WifiFullSrnMark screen{nullptr, &host};
};

TEST_F(WifiWindow, OpacityDialogReopensWhereItWasLeft)
{
    EXPECT_EQ(screen.AnnotationTransparency(), 0.0);
    int shown = -1;
    QString label;
    // Stands in for the user: it is handed the open dialog, reads what it shows, and its return
    // value is the dialog's result.
    ui.dialogAnswer = [&](QDialog *d) {
        shown = d->findChild<QSlider *>()->value();
        label = d->findChild<QLabel *>()->text();
        return int(QDialog::Accepted);
    };
    for (int val : {100, 0, 37}) {
        SCOPED_TRACE(val);
        screen.setChangeOpcity(val);
        screen.setOpcity();
        EXPECT_EQ(shown, val);
        EXPECT_EQ(label, QString::number(val));
    }
    // Moving the slider of the open dialog sets the transparency and the label.
    ui.dialogAnswer = [&](QDialog *d) {
        d->findChild<QSlider *>()->setValue(80);
        label = d->findChild<QLabel *>()->text();
        return int(QDialog::Accepted);
    };
    screen.setOpcity();
    // Transparency is the complement of the slider: 80 gives 1 - 80/100 = 0.2.
    EXPECT_DOUBLE_EQ(screen.AnnotationTransparency(), 0.2);
    EXPECT_EQ(label, QStringLiteral("80"));
    const auto dialogs = ui.callsOf(FakeUiServices::Kind::Dialog);
    ASSERT_FALSE(dialogs.empty());
    // The recorded parent is the dialog itself, whose own parent is the window. It is read after
    // setOpcity has returned, so the dialog must outlive that call.
    const QWidget *d = dialogs.back().parent;
    EXPECT_EQ(d->size(), QSize(260, 100));
    EXPECT_EQ(d->parentWidget(), &screen);
}

TEST_F(WifiWindow, SizeDialogShowsTheSizeOrTheFirstItem)
{
    const struct {
        int before;
        QString shown;
        int after;
    } cases[] = {{15, "15", 15}, {7, "5", 7}, {5, "5", 5}, {25, "25", 25}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        screen.SetAnnotationSize(c.before);
        QString shown;
        ui.dialogAnswer = [&](QDialog *d) {
            shown = d->findChild<QComboBox *>()->currentText();
            return int(QDialog::Rejected);
        };
        screen.openNewDlgSize();
        EXPECT_EQ(shown, c.shown);
        // Size 7 has no item, so the box falls back to 5, yet opening and rejecting the dialog
        // must not write that 5 back.
        EXPECT_EQ(screen.AnnotationSize(), c.after);
    }
    // Choosing an item sets the size; an index outside 0-4 leaves 5.
    const struct { int index, size; } picks[] = {{0, 5}, {1, 10}, {4, 25}, {5, 5}, {-1, 5}};
    for (const auto &p : picks) {
        // Index 5 comes right after index 4 has set 25, so the 5 expected there is set, not kept
        // from before.
        screen.GetSize(p.index);
        EXPECT_EQ(screen.AnnotationSize(), p.size) << p.index;
    }
}

TEST_F(WifiWindow, ColourAndFontDialogs)
{
    // Cancelled: nothing changes (the colour starts invalid).
    screen.setColor();
    EXPECT_FALSE(screen.AnnotationColor().isValid());
    // Accepted without a valid choice: black.
    ui.dialogAnswer = [](QDialog *) { return int(QDialog::Accepted); };
    screen.setColor();
    EXPECT_EQ(screen.AnnotationColor(), QColor(Qt::black));
    // Accepted with a colour, which the next dialog starts from.
    QColor initial;
    ui.dialogAnswer = [&](QDialog *d) {
        auto *dialog = static_cast<QColorDialog *>(d);
        initial = dialog->currentColor();
        dialog->setCurrentColor(QColor(10, 200, 30));
        // QColorDialog fills in its selected colour only when it is itself accepted, so returning
        // Accepted is not enough. The answer before this one skips the call, which is how it
        // stands for no valid choice.
        dialog->accept();
        return int(QDialog::Accepted);
    };
    screen.setColor();
    EXPECT_EQ(screen.AnnotationColor(), QColor(10, 200, 30));
    EXPECT_EQ(initial, QColor(Qt::black));
    ui.dialogAnswer = nullptr;
    screen.setColor();
    EXPECT_EQ(screen.AnnotationColor(), QColor(10, 200, 30));

    const QFont before = screen.AnnotationFont();
    screen.setFont();
    EXPECT_EQ(screen.AnnotationFont(), before);
    QFont chosen(QStringLiteral("Liberation Serif"), 21);
    ui.fontAnswers.push_back(chosen);
    screen.setFont();
    EXPECT_EQ(screen.AnnotationFont(), chosen);
    // Counting both calls shows that the cancelled round opened the font dialog too.
    EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::Font).size(), 2u);
}

} // namespace

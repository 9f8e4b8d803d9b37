// The boxes that only tell something carry the program's own button: "STRING_MakeSure" in
// the Wi-Fi program, Qt's OK in the USB program. One row per box, a column per program.
#include "CommandIds.h"
#include "CompareFakes.h"
#include "QSnapWidget.h"
#include "VideoFakes.h"

#include <functional>

namespace {

using MessageBoxButtons = CompareFixture;

// Runs each box under each program's traits and reads the recorded message back from the fake
// services, so no real dialog opens.
TEST_F(MessageBoxButtons, EveryTellingBoxCarriesTheProgramsButton)
{
    const struct {
        const char *name;
        std::function<void()> show;
        // A key, not the wording: it is looked up when the check runs, as the button caption is.
        const char *text;
    } boxes[] = {
        {"pane: picture not loadable",
         [this] {
             pane(0)->LoadPicture(QDir(dir.path()).filePath(QStringLiteral("gone.png")));
             // The picture loads in the background, so the row waits for the end of the load; the
             // box has been asked for by then.
             waitFor([this] { return !pane(0)->IsLoading(); });
         },
         "STRING_ImageEmpty"},
        {"pane: the camera shows elsewhere",
         [this] {
             host->binding.bound.store(true);
             pane(0)->HandleBtnInd(CommandIds::OpenVideo);
         },
         "STRING_ConnectFaild"},
        {"snapshot page: no picture to drag",
         [] {
             // This row needs no pane. The device and the page live just for the call, and the
             // recorded message outlasts them.
             FakeVideoDevice device;
             QSnapWidget snap(nullptr, &device, [] {
                 QSnapWidget::CaptureValues v;
                 v.format = QStringLiteral("JPG");
                 return v;
             });
             snap.StartDrag();
         },
         "STRING_ImageEmpty"},
    };
    const struct {
        const char *name;
        BuildTraits traits;
        QStringList button; // the one button's caption; empty: Qt's standard OK
    } programs[] = {
        {"usb", BuildTraits::usb(), {}},
        {"wifi", BuildTraits::wifi(), {QStringLiteral("STRING_MakeSure")}},
    };
    for (const auto &p : programs) {
        // In place before Open, so what the fixture makes for a row is made under the program's
        // traits.
        const BuildTraits::TestGuard guard(p.traits);
        for (const auto &b : boxes) {
            SCOPED_TRACE(std::string(p.name) + ": " + b.name);
            Open(true);
            // Drops what opening recorded, so exactly one message can be expected from the row
            // itself.
            ui.calls.clear();
            b.show();
            const auto shown = ui.callsOf(FakeUiServices::Kind::Message);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, GetLangString(QStringLiteral("STRING_TITLE")));
            EXPECT_EQ(shown[0].text, GetLangString(QLatin1String(b.text)));
            QStringList button;
            for (const QString &id : p.button)
                button << GetLangString(id);
            // For USB the list is empty, and the standard button is then checked instead.
            EXPECT_EQ(shown[0].detail, button);
            if (button.isEmpty())
                EXPECT_EQ(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
    }
}

} // namespace

// The settings dialog: its size by audio devices, the stored choices it shows at every
// opening, the controls built once, the save folder and what reaches Lumaro.ini.
#include "BuildTraits.h"
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "MainWindowFixture.h"
#include "OvInterface.h"
#include "QColorBtn.h"
#include "QDirectoryWidget.h"
#include "QSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include <cstdlib>

namespace {

// Drives the settings dialog through a real main window with faked pickers. A test stores values
// in the window, opens the dialog with SetPath, clicks its controls, then compares the window's
// values, the dialog's widgets and the calls recorded in ui. The tests by variant repeat this
// under each program's BuildTraits and with a small language package whose captions show which
// language they came from. Traits, languages and the audio device variable are shared by the
// process, so they have to be set before the window is made and put back afterwards.
class SettingsDialog : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base goes first and the device list is then emptied, so a test that calls plain Make
        // sees no audio devices, whatever the machine has.
        MainWindowFixture::SetUp();
        setenv("OV_AUDIO_DEVICES", "", 1);
    }
    void TearDown() override
    {
        // The window is built on a reference to *ov, so the base teardown has its turn before ov
        // is destroyed.
        MainWindowFixture::TearDown();
        ov.reset();
        unsetenv("OV_AUDIO_DEVICES");
    }
    // The device interface the dialog asks for the audio devices.
    Quorvel &MakeWithAudio(const char *devices)
    {
        // The variable is set on each call while ov is built once per test. A second call with
        // other devices therefore relies on the list being read after ov was constructed, as the
        // two cases of the height test do.
        setenv("OV_AUDIO_DEVICES", devices, 1);
        if (!ov)
            ov = std::make_unique<OvInterface>();
        return Make();
    }

    // Records each dialog asked for and hands out queued answers. With no answer queued, a folder
    // or colour dialog counts as cancelled.
    FakeUiServices ui;
};

TEST_F(SettingsDialog, HeightAndAudioRadiosFollowTheDeviceCount)
{
    struct Case {
        const char *devices;
        int height;
        // Expected captions in device order, without the extra choice of no device.
        QStringList names;
    } cases[] = {{"", 515, {}}, {"Mic A;Mic B", 575, {"Mic A", "Mic B"}}};
    for (const Case &c : cases) {
        Quorvel &w = MakeWithAudio(c.devices);
        w.SetPath();
        ASSERT_NE(w.GetSettingsDialog(), nullptr);
        EXPECT_EQ(w.GetSettingsDialog()->height(), c.height) << c.devices;
        EXPECT_GE(w.GetSettingsDialog()->width(), 400); // wider only for long language names
        // Two devices give three radios, the last being the choice of no device. Without devices
        // there are no radios at all, not even that one.
        EXPECT_EQ(w.GetSettingsDialog()->AudioRadios().size(), c.names.isEmpty() ? 0 : c.names.size() + 1);
        for (int i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(w.GetSettingsDialog()->AudioRadios()[i]->text(), c.names[i]);
        // The dialog is built once per window, so the next device list needs a new window. The
        // reference w is dead from here on.
        window.reset();
    }
}

TEST_F(SettingsDialog, EveryOpeningShowsTheStoredChoices)
{
    Quorvel &w = MakeWithAudio("Mic A;Mic B");
    // Stored before the opening: radio 3 must be checked because of this value, not because of a
    // click.
    w.EditValues().compression = 3;
    w.audioSel = -1;
    w.SetPath();
    EXPECT_TRUE(w.GetSettingsDialog()->CompressionRadios()[3]->isChecked()) << "STRING_lower";
    EXPECT_TRUE(w.GetSettingsDialog()->AudioRadios().last()->isChecked()) << "STRING_None";
    // The language mask starts at 3, bits 0 and 1, so the first two boxes are checked and the
    // third is not.
    EXPECT_TRUE(w.GetSettingsDialog()->OcrLanguageChecks()[0]->isChecked());
    EXPECT_TRUE(w.GetSettingsDialog()->OcrLanguageChecks()[1]->isChecked());
    EXPECT_FALSE(w.GetSettingsDialog()->OcrLanguageChecks()[2]->isChecked());

    // Clicks write at once.
    w.GetSettingsDialog()->OcrLanguageChecks()[0]->click();
    // Box i stands for bit i: clearing bit 0 turns 3 into 2.
    EXPECT_EQ(w.Values().ocrLanguageMask.load(), 2);
    w.GetSettingsDialog()->OcrLanguageChecks()[11]->click();
    // Bit 11 is 2048, added to the 2 that is left.
    EXPECT_EQ(w.Values().ocrLanguageMask.load(), 2050);
    w.GetSettingsDialog()->CompressionRadios()[0]->click();
    EXPECT_EQ(w.Values().compression, 0);
    w.GetSettingsDialog()->AudioRadios()[1]->click();
    // A device's radio stores its index, while the last radio stores -1 and not its own index 2.
    EXPECT_EQ(w.audioSel, 1);
    w.GetSettingsDialog()->AudioRadios()[2]->click();
    EXPECT_EQ(w.audioSel, -1);
    w.GetSettingsDialog()->NoBackgroundChecks()[0]->click();
    EXPECT_FALSE(w.Values().noBackground.load());

    // Values changed elsewhere show at the next opening, not what was clicked last.
    w.GetSettingsDialog()->hide();
    w.EditValues().compression = 4;
    // With two devices only 0 and 1 exist, so 7 must show as no device and still stay stored in
    // case that device returns.
    w.audioSel = 7; // a device that is gone
    // 5 is 1 + 4, bits 0 and 2, which is the pattern in expected below. The nine entries not
    // listed there are false.
    w.EditValues().ocrLanguageMask = 5;
    w.EditValues().noBackground = true;
    w.EditValues().imageFormat = 2;
    w.SetPath();
    EXPECT_TRUE(w.GetSettingsDialog()->CompressionRadios()[4]->isChecked());
    EXPECT_TRUE(w.GetSettingsDialog()->AudioRadios().last()->isChecked());
    EXPECT_EQ(w.audioSel, 7) << "showing does not change the stored value";
    const bool expected[12] = {true, false, true};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(w.GetSettingsDialog()->OcrLanguageChecks()[i]->isChecked(), expected[i]) << i;
    EXPECT_TRUE(w.GetSettingsDialog()->NoBackgroundChecks()[0]->isChecked());
    // Opening must not write the format list's index back over the stored one while the list is
    // being set.
    EXPECT_EQ(w.Values().imageFormat, 2);
}

TEST_F(SettingsDialog, ColourButtonsAreBuiltOnceAndFollowThePalette)
{
    Quorvel &w = Make();
    // Three openings on one window: if each one built its buttons, 24 would be found instead of 8.
    for (int i = 0; i < 3; ++i)
        w.SetPath();
    EXPECT_EQ(w.GetSettingsDialog()->findChildren<QColorBtn *>().size(), 8);

    // One answer for two clicks: the first click uses it up, so the second finds none and is the
    // cancelled dialog.
    ui.colorAnswers.push_back(QColor(10, 20, 30));
    emit w.GetSettingsDialog()->ColorButton(5)->clicked(5);
    EXPECT_EQ(w.Pens().Palette()[5], QColor(10, 20, 30));
    EXPECT_EQ(w.GetSettingsDialog()->ColorButton(5)->GetColor(), QColor(10, 20, 30));
    // A cancelled colour dialog keeps the entry.
    emit w.GetSettingsDialog()->ColorButton(5)->clicked(5);
    EXPECT_EQ(w.Pens().Palette()[5], QColor(10, 20, 30));
    // A palette change made elsewhere shows at the next opening.
    w.Pens().SetPaletteColor(0, QColor(1, 2, 3));
    // The button's own colour is refreshed here, from the palette. Setting the palette entry alone
    // is not expected to reach the button.
    w.SetPath();
    EXPECT_EQ(w.GetSettingsDialog()->ColorButton(0)->GetColor(), QColor(1, 2, 3));
}

TEST_F(SettingsDialog, AChosenFolderIsMadeAndShownACancelledOneChangesNothing)
{
    // Registered as the program's window: the directory page asks it for the work folder.
    ov = std::make_unique<OvInterface>(std::make_unique<NoCameraLink>());
    // Built by hand rather than with Make, so that the window can be given MainWndSlot().
    window = std::make_unique<Quorvel>(*ov, MainWndSlot());
    Quorvel &w = *window;
    w.picturePath = program.filePath(QStringLiteral("pictures"));
    w.SetPath();
    const QString before = w.picturePath;
    // The setting and picturePath start out equal, so a cancelled dialog that wrote to either
    // would show up below.
    w.EditValues().saveFolder = before;
    QPushButton *browse = nullptr;
    for (QPushButton *b : w.GetSettingsDialog()->findChildren<QPushButton *>())
        browse = b; // the only push button
    ASSERT_NE(browse, nullptr);

    browse->click(); // cancelled
    EXPECT_EQ(w.picturePath, before);
    EXPECT_EQ(w.Values().saveFolder, before);
    // The mirror is filled by an accepted choice only, so it is still empty after the cancelled
    // one.
    EXPECT_TRUE(w.saveFolderMirror.isEmpty());

    const QString chosen = program.filePath(QStringLiteral("lessons"));
    ui.pathAnswers.push_back(chosen);
    browse->click();
    // The test only names this folder and does not create it, so the dialog's code must have done
    // so.
    EXPECT_TRUE(QDir(chosen).exists());
    EXPECT_EQ(w.picturePath, chosen);
    EXPECT_EQ(w.Values().saveFolder, chosen);
    EXPECT_EQ(w.saveFolderMirror, chosen);
    EXPECT_EQ(w.Pages()->directoryPage->currentFolderText(), chosen) << "the directory page shows the new folder";
    const auto dialogs = ui.callsOf(FakeUiServices::Kind::Directory);
    // The cancelled dialog is recorded too, hence two calls: index 0 was cancelled and index 1 was
    // answered.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].title, before) << "the old folder is the dialog's caption";
    // The picker stands over the settings dialog (which stays on top and takes every click
    // while it shows) and opens in the folder the setting holds, not the working folder.
    for (const auto &d : dialogs)
        EXPECT_EQ(d.parent, w.GetSettingsDialog());
    // Both paths are cleaned, so a trailing or doubled slash makes no difference. The second
    // dialog also starts in the old folder, since the new one is known only after its answer.
    EXPECT_EQ(QDir::cleanPath(dialogs[0].text), QDir::cleanPath(before));
    EXPECT_EQ(QDir::cleanPath(dialogs[1].text), QDir::cleanPath(before));
}

TEST_F(SettingsDialog, FolderAndAudioChoiceReachTheSettingsFileAtExit)
{
    Quorvel &w = MakeWithAudio("Mic A;Mic B");
    // Taken now because the window is gone by the time the file is read.
    const QString ini = w.IniPath();
    w.SetPath();
    const QString chosen = program.filePath(QStringLiteral("kept"));
    ui.pathAnswers.push_back(chosen);
    // Called by name through the meta-object, so setSnapFolder has to stay a slot or otherwise
    // invokable, or the call fails at run time and not at compile time. In the same thread it runs
    // before the next line.
    QMetaObject::invokeMethod(w.GetSettingsDialog(), "setSnapFolder");
    w.GetSettingsDialog()->AudioRadios()[1]->click();
    w.GetSettingsDialog()->CompressionRadios()[0]->click();
    // Destroying the window is the exit that writes the file. The reader below is therefore opened
    // only afterwards.
    window.reset();
    QSettings stored(ini, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("/Picture/Path")).toString(), chosen);
    EXPECT_EQ(stored.value(QStringLiteral("/Capture/AudioSel")).toInt(), 1);
}

// ---- the same dialog in both programs: the layout and the format table are the program's

struct Variant {
    const char *name;
    // Put in force by a TestGuard for one pass of a test's loop. The other fields are what that
    // program must then show.
    BuildTraits traits;
    QRect formatGroup;
    QRect folderGroup;
    // Whether the dialog has the two extra group boxes and the no-background check box.
    bool behaviourRows;
    const char *gifOrTga; // the ending of the next name with format index 4
    // Whether choosing a folder moves capturePath as well as picturePath.
    bool folderIsCaptureFolder;
};

// The rectangles are written out instead of being read from the traits, so a changed layout fails
// here. The taller format group of the second entry ends at y 90, which is why its folder group
// starts at 100 and not at 75.
const Variant kVariants[] = {
    {"usb", BuildTraits::usb(), QRect(30, 10, 340, 60), QRect(30, 75, 340, 65), true, ".TGA", false},
    {"wifi", BuildTraits::wifi(), QRect(30, 10, 340, 80), QRect(30, 100, 340, 85), false, ".GIF", true},
};

// Matches the whole title in the language now selected and returns null if there is none, so
// callers check the result before using it.
QGroupBox *GroupTitled(QDialog *dialog, const QString &title)
{
    for (QGroupBox *g : dialog->findChildren<QGroupBox *>())
        if (g->title() == title)
            return g;
    return nullptr;
}

// Each caption is the prefix plus its own key, such as en:STRING_None, so a wrong key and a wrong
// language both show in a failed comparison. Nothing is escaped, so arguments must be plain XML
// text.
QByteArray Language(const char *id, const char *prefix)
{
    QByteArray items;
    for (const char *key : {"STRING_FileFormatSet", "STRING_SavePathSet", "STRING_ColorSet", "STRING_None",
                            "STRING_FileFormat", "STRING_Brown", "STRING_English", "STRING_Medium", "STRING_Setting"})
        items += QByteArray("<Item><ID>") + key + "</ID><Lang>" + prefix + key + "</Lang></Item>";
    return QByteArray("<Language id=\"") + id + "\" name=\"" + prefix + "\">" + items + "</Language>";
}

class SettingsDialogVariants : public SettingsDialog
{
protected:
    void SetUp() override
    {
        SettingsDialog::SetUp();
        // Languages are global, so leftovers of an earlier test are dropped before the two made
        // here are parsed.
        ResetLanguagesForTest();
        ASSERT_TRUE(ParseLangXmlData("<Language_package>" + Language("0", "zh:") + Language("1", "en:")
                                     + "</Language_package>"));
        // The 1 returned means success and is not the id: selecting "0" returns 1 as well.
        ASSERT_EQ(SelectLanguage("1"), 1);
    }
    void TearDown() override
    {
        // The window goes before the languages its captions came from.
        SettingsDialog::TearDown();
        ResetLanguagesForTest();
    }
};

TEST_F(SettingsDialogVariants, LayoutAndRowsAreTheProgramsOwn)
{
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.name);
        // Lives to the end of this pass, so each window made under these traits is reset before
        // the guard puts the old ones back.
        const BuildTraits::TestGuard guard(v.traits);
        for (const char *devices : {"", "Mic A;Mic B"}) {
            Quorvel &w = MakeWithAudio(devices);
            w.SetPath();
            QDialog *d = w.GetSettingsDialog();
            // *devices is the first character, so the empty list is false and expects 515.
            EXPECT_EQ(d->height(), *devices ? 575 : 515) << devices;
            QGroupBox *format = GroupTitled(d, QStringLiteral("en:STRING_FileFormatSet"));
            QGroupBox *folder = GroupTitled(d, QStringLiteral("en:STRING_SavePathSet"));
            ASSERT_TRUE(format && folder);
            EXPECT_EQ(format->geometry(), v.formatGroup);
            EXPECT_EQ(folder->geometry(), v.folderGroup);
            // Five boxes, one more for audio and two for the behaviour rows: usb with microphones
            // has 8, wifi without them 5.
            EXPECT_EQ(d->findChildren<QGroupBox *>().size(), (*devices ? 6 : 5) + (v.behaviourRows ? 2 : 0));
            EXPECT_EQ(w.GetSettingsDialog()->NoBackgroundChecks().size(), v.behaviourRows ? 1 : 0);
            EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
            window.reset();
        }

        Quorvel &w = MakeWithAudio("Mic A;Mic B");
        w.audioSel = -1;
        w.SetPath();
        QRadioButton *none = w.GetSettingsDialog()->AudioRadios().last();
        EXPECT_EQ(none->geometry().y(), 65);
        EXPECT_EQ(none->text(), QStringLiteral("en:STRING_None"));
        EXPECT_TRUE(none->isChecked()) << "a stored -1 shows the choice of no device";
        w.GetSettingsDialog()->AudioRadios()[1]->click();
        EXPECT_EQ(w.audioSel, 1);
        none->click();
        EXPECT_EQ(w.audioSel, -1);

        // Unchecking English and checking it again gives the mask back.
        EXPECT_EQ(w.Values().ocrLanguageMask.load(), 3);
        w.GetSettingsDialog()->OcrLanguageChecks()[0]->click();
        EXPECT_EQ(w.Values().ocrLanguageMask.load(), 2);
        w.GetSettingsDialog()->OcrLanguageChecks()[0]->click();
        EXPECT_EQ(w.Values().ocrLanguageMask.load(), 3);
        window.reset();
    }
}

TEST_F(SettingsDialogVariants, TheChosenFormatNamesTheNextPictureFile)
{
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.name);
        const BuildTraits::TestGuard guard(v.traits);
        Quorvel &w = Make();
        w.SetPath();
        auto *combo = w.GetSettingsDialog()->findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 8);
        // GetFormatName follows the traits in force, so the list is compared with the names of
        // this program and not with a fixed table.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(combo->itemText(i), Quorvel::GetFormatName(i)) << "the list is the names' table";
        // Changing the index is enough: the setting is written at once, without closing the
        // dialog.
        combo->setCurrentIndex(4);
        EXPECT_EQ(w.Values().imageFormat, 4);
        EXPECT_TRUE(w.NewSaveFileName().endsWith(QLatin1String(v.gifOrTga)));
        // An index outside the table falls back to JPG instead of reading past its end.
        EXPECT_EQ(Quorvel::GetFormatName(99), QStringLiteral("JPG"));
        window.reset();
    }
}

TEST_F(SettingsDialogVariants, CaptionsFollowALanguageSwitch)
{
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.name);
        const BuildTraits::TestGuard guard(v.traits);
        // The previous pass ended in language 0, so each pass has to select its starting language
        // again.
        ASSERT_EQ(SelectLanguage("1"), 1);
        Quorvel &w = MakeWithAudio("Mic A");
        w.SetPath();
        EXPECT_EQ(w.GetSettingsDialog()->windowTitle(), QStringLiteral("en:STRING_Setting"));
        w.GetSettingsDialog()->hide();
        ASSERT_EQ(SelectLanguage("0"), 1);
        w.SetPath();
        // Fetched again after the second opening, so the checks do not depend on the dialog being
        // the same object as before.
        QDialog *d = w.GetSettingsDialog();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("zh:STRING_Setting"));
        EXPECT_NE(GroupTitled(d, QStringLiteral("zh:STRING_ColorSet")), nullptr);
        EXPECT_EQ(w.GetSettingsDialog()->AudioRadios().last()->text(), QStringLiteral("zh:STRING_None"));
        EXPECT_EQ(w.GetSettingsDialog()->OcrLanguageChecks()[0]->text(), QStringLiteral("zh:STRING_English"));
        EXPECT_EQ(w.GetSettingsDialog()->CompressionRadios()[2]->text(), QStringLiteral("zh:STRING_Medium"));
        EXPECT_EQ(d->findChild<QLabel *>()->text(), QStringLiteral("zh:STRING_FileFormat"));
        EXPECT_EQ(d->findChild<QPushButton *>()->text(), QStringLiteral("zh:STRING_Brown"));
        EXPECT_EQ(d->findChildren<QColorBtn *>().size(), 8) << "one set of colour buttons";
        window.reset();
    }
}

TEST_F(SettingsDialogVariants, AChosenFolderIsTheCaptureFolderInTheWifiProgram)
{
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.name);
        const BuildTraits::TestGuard guard(v.traits);
        Quorvel &w = Make();
        // Different from the chosen folder, so it shows whether the capture folder moved or was
        // left alone.
        w.capturePath = program.filePath(QStringLiteral("videos"));
        w.SetPath();
        const QString chosen = program.filePath(QStringLiteral("lessons"));
        ui.pathAnswers.push_back(chosen);
        QMetaObject::invokeMethod(w.GetSettingsDialog(), "setSnapFolder");
        EXPECT_EQ(w.picturePath, chosen);
        EXPECT_EQ(w.capturePath, v.folderIsCaptureFolder ? chosen : program.filePath(QStringLiteral("videos")));
        // The colour dialog: over the settings dialog, or with no parent.
        emit w.GetSettingsDialog()->ColorButton(2)->clicked(2);
        // ui keeps its record over both passes, so only the last call belongs to this window. No
        // colour is queued: the dialog is cancelled but its parent is recorded all the same.
        const auto asked = ui.callsOf(FakeUiServices::Kind::Color);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().parent == w.GetSettingsDialog(), v.traits.settingsDialog.colourDialogOnSettings);
        window.reset();
    }
}

} // namespace

namespace {

// With the program's own language package no language name is cut: every box is as wide
// as its caption needs, none overlaps another and all lie inside the group and the dialog.
// Short names keep the design's places and the dialog its design width.
TEST_F(SettingsDialog, OcrLanguageNamesAreNeverCut)
{
    const QString source = qEnvironmentVariable("LUMARO_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    // The real package is needed here, since made-up captions would say nothing about the width of
    // the real names.
    ResetLanguagesForTest();
    ParseLangXml((source + QStringLiteral("/res/lang/lang.xml")).toUtf8());
    for (const Variant &v : kVariants) {
        const BuildTraits::TestGuard guard(v.traits);
        for (const char *language : {"1", "0"}) {
            SCOPED_TRACE(std::string(v.name) + " language " + language);
            ASSERT_EQ(SelectLanguage(language), 1);
            Quorvel &w = MakeWithAudio("");
            w.SetPath();
            QDialog *d = w.GetSettingsDialog();
            ASSERT_EQ(w.GetSettingsDialog()->OcrLanguageChecks().size(), 12);
            QWidget *group = w.GetSettingsDialog()->OcrLanguageChecks()[0]->parentWidget();
            EXPECT_TRUE(QRect(QPoint(0, 0), d->size()).contains(group->geometry()));
            // One name wider than 100 pixels is enough to give up the fixed grid for the whole
            // group.
            bool allShort = true;
            for (QCheckBox *c : w.GetSettingsDialog()->OcrLanguageChecks())
                allShort = allShort && c->sizeHint().width() <= 100;
            for (int i = 0; i < 12; ++i) {
                QCheckBox *c = w.GetSettingsDialog()->OcrLanguageChecks()[i];
                SCOPED_TRACE(c->text().toStdString());
                EXPECT_GE(c->width(), c->sizeHint().width());
                EXPECT_TRUE(QRect(QPoint(0, 0), group->size()).contains(c->geometry()));
                // Comparing with the earlier boxes only covers each pair once.
                for (int j = 0; j < i; ++j)
                    EXPECT_FALSE(c->geometry().intersects(w.GetSettingsDialog()->OcrLanguageChecks()[j]->geometry())) << j;
                // Three columns 110 apart and rows 25 apart: box 7 is in column 1 of row 2, at
                // (120, 75).
                if (allShort)
                    EXPECT_EQ(c->geometry(), QRect(10 + 110 * (i % 3), 25 + 25 * (i / 3), 100, 20));
            }
            // Makes sure that both layouts are really exercised, one by each language.
            EXPECT_EQ(allShort, *language == '0') << "English names are long, Chinese ones short";
            if (allShort)
                EXPECT_EQ(d->width(), 400);
            // Long names may widen the dialog but not make it taller.
            EXPECT_EQ(d->height(), 515);
            window.reset();
        }
    }
    // This test uses the plain fixture, whose teardown leaves the languages alone, so it clears
    // them itself.
    ResetLanguagesForTest();
}

} // namespace

// The Wi-Fi panel as a teacher uses it, clicked and typed at the points of a 1024 x 768
// screen, through the main window and the Wi-Fi link down to the scriptable camera library.
#include "CommandIds.h"
#include "LangPackage.h"
#include "QChangeWifiWidget.h"
#include "QVirBtton.h"
#include "QVirEdit.h"
#include "WifiPasswordStore.h"
#include "WifiWindowFixture.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <climits>
#include <iterator>
#include <string>

namespace {

using kavix_fake::Command;
using P = QChangeWifiWidget;


// Filters the fake camera library's call record by function name and keeps the order of the calls.
// Comparing the whole result therefore checks the number of sends as well as their values; a
// function that was not called gives an empty vector.
std::vector<std::string> sent(const std::string &function)
{
    std::vector<std::string> out;
    for (const auto &c : KavixFake::calls())
        if (c.function == function)
            out.push_back(c.arguments);
    return out;
}

// Where a caption button's letters lie against its frame, in a picture of the panel: the
// columns between the frame's inner edges on the button's middle row, and the columns the
// caption's light letters take in the rows about it.
struct CaptionPlace
{
    // The start values are inverted, so a side that is not found stays recognisable: textLeft
    // greater than textRight means that no letter pixel was seen.
    int frameLeft = INT_MAX, frameRight = INT_MIN; // inner edges
    int textLeft = INT_MAX, textRight = INT_MIN;
};
CaptionPlace PlaceOfCaption(const QImage &panel, const QRect &button)
{
    // A pixel cannot be both: a border's blue exceeds its red by more than 40, while a letter's
    // red and blue lie less than 40 apart. (60, 120, 200) is border, (200, 200, 200) is letter.
    const auto border = [](QColor c) { return c.blue() > 150 && c.blue() > c.red() + 40; };
    const auto letter = [](QColor c) {
        return std::min({c.red(), c.green(), c.blue()}) > 140 && std::abs(c.red() - c.blue()) < 40;
    };
    CaptionPlace at;
    const int mid = button.center().y();
    // Runs from the outer edge to the centre and lets later hits overwrite earlier ones, so the
    // innermost border column counts: border at 100 and 101 gives frameLeft 102. Stopping at the
    // centre keeps the opposite border out.
    for (int x = button.left(); x <= button.center().x(); ++x)
        if (border(panel.pixelColor(x, mid)))
            at.frameLeft = x + 1;
    // The mirror of the scan above, walking inwards from the right, so the last hit is again the
    // innermost column.
    for (int x = button.right(); x >= button.center().x(); --x)
        if (border(panel.pixelColor(x, mid)))
            at.frameRight = x - 1;
    // Reads only the middle band, a quarter of the height to each side, which keeps clear of the
    // frame's top and bottom edges. A button 24 high is read from 6 rows above its middle to 6
    // below.
    for (int y = mid - button.height() / 4; y <= mid + button.height() / 4; ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            if (letter(panel.pixelColor(x, y))) {
                at.textLeft = std::min(at.textLeft, x);
                at.textRight = std::max(at.textRight, x);
            }
    return at;
}

// Turns a user's gestures into helpers for the tests: open the panel, click a point, type into a
// box, wait for a flag. Results come back from the camera link asynchronously, so a test clicks,
// waits for the expected flag and only then looks at stores and fields. Whatever the keyring or
// settings file should hold at start must be set up before the first Open() or Make().
class WifiPanel : public WifiWindowFixture
{
protected:
    // Reuses a window the test has already made and otherwise builds one. The null check is an
    // EXPECT because ASSERT needs a void function; the reference is taken from the pointer right
    // after it.
    P &Open()
    {
        if (!window)
            Make();
        wifiParts->SetWifi();
        P *panel = wifiParts->Panel();
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    // The event goes to the panel itself in panel coordinates, the same coordinates in which boxes
    // and buttons give their rectangles, so the panel has to find what was hit.
    void Click(QPoint at) { QTest::mouseClick(wifiParts->Panel(), Qt::LeftButton, Qt::NoModifier, at); }
    // Centres of the boxes and buttons, where the captions' widths put them.
    QPoint BoxAt(P::BoxId box) const { return wifiParts->Panel()->Edit(box)->GetRect().center(); }
    QPoint ButtonAt(int uID) const { return wifiParts->Panel()->Button(uID)->GetRect().center(); }
    // The click must come first, since it brings up the line edit that takes the keys; one line
    // edit serves both boxes. New text replaces what the box held, so a test can type into the
    // same box twice. A failed ASSERT here leaves this helper, not the calling test.
    void Type(QPoint box, const QString &text)
    {
        Click(box);
        QLineEdit *edit = wifiParts->Panel()->LineEdit();
        ASSERT_TRUE(edit->isVisible());
        QTest::keyClicks(edit, text);
    }
    // The flags set, in the order of the status enum.
    QList<P::Status> Flags() const
    {
        // Expected lists in the tests must follow the enum's order too, because QList compares
        // element by element.
        QList<P::Status> on;
        for (int s = 0; s < P::StatusCount; ++s)
            if (wifiParts->Panel()->Flag(P::Status(s)))
                on << P::Status(s);
        return on;
    }
    // Returns as soon as the flag is on, so it proves a new result only if the flag was off before
    // the click. The limit is 15 seconds.
    void WaitForResult(P::Status flag)
    {
        ASSERT_TRUE(waitFor([&] { return wifiParts->Panel()->Flag(flag); }, 15000)) << "no result";
    }
};

TEST_F(WifiPanel, FieldRulesBeforeAnythingIsSent)
{
    P &panel = Open();
    // Empty name: refused.
    Click(ButtonAt(CommandIds::WifiSendName));
    // Checked right after the click without waiting: the refusal is made in the panel, with no
    // answer from the camera, and it sets two flags at once.
    EXPECT_EQ(Flags(), (QList<P::Status>{P::NameEmpty, P::SendFailed}));
    // Seven characters: refused; the password box and its line edit are masked.
    Type(BoxAt(P::PassBox), QStringLiteral("1234567"));
    EXPECT_EQ(panel.LineEdit()->echoMode(), QLineEdit::Password);
    Click(ButtonAt(CommandIds::WifiSendPass));
    EXPECT_TRUE(panel.Flag(P::PassTooShort));
    // The flag alone would not show that the short password stayed here; the empty record does.
    EXPECT_TRUE(sent("SendChangePass").empty());
    // Eight: sent, and the store keeps what was sent.
    Type(BoxAt(P::PassBox), QStringLiteral("12345678"));
    Click(ButtonAt(CommandIds::WifiSendPass));
    WaitForResult(P::PassChanged);
    // One entry in the record also confirms that the seven-character attempt added none.
    EXPECT_EQ(sent("SendChangePass"), std::vector<std::string>{"12345678"});
    EXPECT_EQ(wifiParts->Passwords().Password(), QStringLiteral("12345678"));
    // Exactly one write: the keyring was not touched by the refused password.
    EXPECT_EQ(keyring->writes, std::vector<QString>{QStringLiteral("12345678")});
    // A name of blanks is a name.
    Type(BoxAt(P::NameBox), QStringLiteral("   "));
    // The same line edit that was masked for the password must show clear text once it moves to
    // the name box.
    EXPECT_EQ(panel.LineEdit()->echoMode(), QLineEdit::Normal);
    Click(ButtonAt(CommandIds::WifiSendName));
    WaitForResult(P::NameChanged);
    // The blanks reach the camera and the main window untrimmed, three in and three out.
    EXPECT_EQ(sent("SendChangeName"), std::vector<std::string>{"   "});
    EXPECT_EQ(window->wifiName, QStringLiteral("   "));
}

TEST_F(WifiPanel, RemoveAndRestartAskTheCameraAndWarn)
{
    P &panel = Open();
    // Fills the box first, so that its emptying by the removal can be seen. This text is never
    // sent, hence it must not appear among the keyring writes below.
    Type(BoxAt(P::PassBox), QStringLiteral("still-here"));
    Click(ButtonAt(CommandIds::WifiRemovePass));
    WaitForResult(P::PassRemoved);
    EXPECT_EQ(sent("SendClearPass").size(), 1u);
    EXPECT_TRUE(panel.Password().isEmpty());
    EXPECT_TRUE(panel.Edit(P::PassBox)->GetText().isEmpty());
    // A removal reaches the keyring as one write of an empty string.
    EXPECT_EQ(keyring->writes, std::vector<QString>{QString()});
    // The flag does not tell whether the warning has been raised yet, so the message gets a wait
    // of its own.
    ASSERT_TRUE(waitFor([&] { return ui.callsOf(FakeUiServices::Kind::Message).size() == 1; }, 5000));
    EXPECT_EQ(ui.calls.back().text, GetLangString(QStringLiteral("STRING_WifiWeak")));
    // A refused restart says so in the name row.
    KavixFake::setResult(Command::Reboot, 0);
    Click(ButtonAt(CommandIds::WifiReboot));
    WaitForResult(P::SendFailed);
    EXPECT_EQ(sent("SendReboot").size(), 1u);
}

TEST_F(WifiPanel, OverlongValuesGoToTheCameraWhichDecidesAClosedPanelSendsNothing)
{
    P &panel = Open();
    // Longer than the camera takes: sent as typed; the camera's refusal shows.
    const QString name(40, QLatin1Char('n'));
    // Result 0 makes the fake camera refuse the command; it has to be set before the click that
    // sends it.
    KavixFake::setResult(Command::Name, 0);
    Type(BoxAt(P::NameBox), name);
    Click(ButtonAt(CommandIds::WifiSendName));
    WaitForResult(P::SendFailed);
    // All 40 characters arrive, so nothing on the way shortens the name.
    EXPECT_EQ(sent("SendChangeName"), std::vector<std::string>{name.toStdString()});
    // The main window takes over a name only after the camera accepts it.
    EXPECT_TRUE(window->wifiName.isEmpty());
    // A closed panel sends nothing of what was typed into it.
    const size_t calls = KavixFake::calls().size();
    Type(BoxAt(P::NameBox), QStringLiteral("never sent"));
    Click(ButtonAt(CommandIds::WifiClose));
    EXPECT_FALSE(panel.isVisible());
    // Closing also clears the SendFailed flag left by the refusal.
    EXPECT_TRUE(Flags().isEmpty());
    // Lets work queued by the close run first; a send started from there would otherwise be
    // missed.
    QApplication::processEvents();
    size_t sends = 0;
    const auto all = KavixFake::calls();
    // Counts calls whose name begins with "Send", as rfind from position 0 matches only at the
    // start. Other calls to the library may go on after the close.
    for (size_t i = calls; i < all.size(); ++i)
        sends += all[i].function.rfind("Send", 0) == 0;
    EXPECT_EQ(sends, 0u);
}

// Feeds the result codes 0 to 5 straight into the handler, without the camera. With every flag on
// beforehand, the remaining list shows what each code clears: 1 and 2 drop the three error flags,
// 4 leaves only PassRemoved, 0, 3 and 5 clear nothing. A flag that a code sets cannot be told here
// from one it leaves alone.
TEST_F(WifiPanel, StatusAfterEachResult)
{
    P &panel = Open();
    // In the enum's order, since it is compared with Flags() as well as used to set the flags.
    const QList<P::Status> all{P::NameChanged, P::PassChanged, P::NameEmpty, P::PassTooShort, P::SendFailed,
                               P::PassRemoved};
    struct Case {
        int type;
        QList<P::Status> after;
        bool warning;
    };
    const Case cases[] = {
        {0, all, false},
        {1, {P::NameChanged, P::PassChanged, P::PassRemoved}, false},
        {2, {P::NameChanged, P::PassChanged, P::PassRemoved}, false},
        {3, all, false},
        {4, {P::PassRemoved}, true},
        {5, all, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        for (P::Status s : all)
            panel.SetFlag(s, true);
        // Starts the message count afresh, so a warning from one code is not charged to the next.
        ui.calls.clear();
        wifiParts->ChangeWifiNameOrPasReult(c.type, QStringLiteral("value"));
        EXPECT_EQ(Flags(), c.after);
        EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), c.warning ? 1u : 0u);
    }
}

TEST_F(WifiPanel, TheValueSentIsStoredNotTheBoxAtResultTime)
{
    P &panel = Open();
    Type(BoxAt(P::NameBox), QStringLiteral("Room 12"));
    // Holding the command freezes the moment between sending and result, in which the user may go
    // on typing.
    KavixFake::hold(Command::Name);
    Click(ButtonAt(CommandIds::WifiSendName));
    // Without this wait the second text could be typed before the command reached the camera, and
    // the case would not be tested.
    ASSERT_TRUE(KavixFake::waitUntilHeld(Command::Name, std::chrono::seconds(10)));
    Type(BoxAt(P::NameBox), QStringLiteral("Typo"));
    KavixFake::release();
    WaitForResult(P::NameChanged);
    // The two values part here: the accepted name is the one sent, while the box keeps the newer
    // text and is not overwritten by the result.
    EXPECT_EQ(window->wifiName, QStringLiteral("Room 12"));
    EXPECT_EQ(panel.Name(), QStringLiteral("Typo"));
}

TEST_F(WifiPanel, TypingReplacesDeletingKeepsTheFirstCharacterReopeningKeepsTheValues)
{
    P &panel = Open();
    Type(BoxAt(P::NameBox), QStringLiteral("abc"));
    // Three presses on "abc" would empty it; the first two leave "a" and the third has no effect.
    // Name() follows the edits without any commit step.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(panel.LineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(panel.Name(), QStringLiteral("a"));
    Type(BoxAt(P::PassBox), QStringLiteral("typed-pass"));
    // Sending sets NameChanged, which gives the close below a flag to clear.
    Click(ButtonAt(CommandIds::WifiSendName));
    WaitForResult(P::NameChanged);
    Click(ButtonAt(CommandIds::WifiClose));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(Flags().isEmpty());
    wifiParts->SetWifi();
    // Reopening shows the same object again, which is why the typed values survive, even the
    // password that was never sent.
    EXPECT_EQ(wifiParts->Panel(), &panel);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.Edit(P::NameBox)->GetText(), QStringLiteral("a"));
    EXPECT_EQ(panel.Edit(P::PassBox)->GetText(), QStringLiteral("typed-pass"));
    EXPECT_TRUE(Flags().isEmpty());
    // The panel follows the main window's geometry, centred in its size.
    panel.MoveToCentreOf(QRect(50, 60, 800, 600));
    // The rectangle's origin does not enter: y is (600 - 150) / 2 = 225, without the 60 added.
    EXPECT_EQ(panel.pos(), QPoint((800 - panel.width()) / 2, (600 - 150) / 2));
}

TEST_F(WifiPanel, ThePasswordIsDrawnAsBullets)
{
    // Two panels whose passwords differ but have one length draw the same password box;
    // their name boxes, in clear, differ.
    auto draw = [](const QString &name, const QString &password) {
        P panel(name, password);
        QImage image(panel.size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; anything the panel does not paint would make the
        // comparisons random.
        image.fill(Qt::white);
        panel.render(&image);
        return image;
    };
    const QImage a = draw(QStringLiteral("Lab 1"), QStringLiteral("secret12"));
    const QImage b = draw(QStringLiteral("Hall 9"), QStringLiteral("abcdefgh"));
    // A third, empty panel supplies the rectangles, which works as long as the boxes' places do
    // not depend on their contents.
    const P layout{QString(), QString()};
    const QRect passBox = layout.Edit(P::PassBox)->GetRect();
    const QRect nameBox = layout.Edit(P::NameBox)->GetRect();
    EXPECT_EQ(a.copy(passBox), b.copy(passBox));
    // Guards the check above: it shows that text really is drawn, so equal password boxes are not
    // just two blank ones.
    EXPECT_NE(a.copy(nameBox), b.copy(nameBox));
    P panel(QString(), QStringLiteral("secret12"));
    EXPECT_EQ(panel.Edit(P::PassBox)->DisplayText(), QString(8, QChar(0x2022)));
}

TEST_F(WifiPanel, ARestartShowsTheKeyringsPasswordWithoutOneTheSessionsOnly)
{
    // Set before Open(), because the password is loaded while the window starts.
    keyring->hasEntry = true;
    keyring->value = QStringLiteral("kept-in-keyring");
    P &panel = Open();
    EXPECT_EQ(panel.Password(), QStringLiteral("kept-in-keyring"));
    // One bullet for each of the 15 characters, so the length stays visible.
    EXPECT_EQ(panel.Edit(P::PassBox)->DisplayText(), QString(15, QChar(0x2022)));
    Close();

    // The fake still holds its entry, but with the keyring absent the new session must start
    // without a password.
    keyring->present = false;
    P &second = Open();
    EXPECT_TRUE(second.Password().isEmpty());
    EXPECT_EQ(wifiParts->Passwords().State(), WifiPasswordStore::Keyring::Absent);
    Type(BoxAt(P::PassBox), QStringLiteral("session-only"));
    Click(ButtonAt(CommandIds::WifiSendPass));
    WaitForResult(P::PassChanged);
    // Sending works without a keyring: the store holds the password for the session and writes
    // nothing out.
    EXPECT_EQ(wifiParts->Passwords().Password(), QStringLiteral("session-only"));
    EXPECT_TRUE(keyring->writes.empty());
}

TEST_F(WifiPanel, AKeyringThatDoesNotAnswerIsGivenUpAndItsLateAnswerDropped)
{
    keyring->answers = false;
    keyring->hasEntry = true;
    keyring->value = QStringLiteral("late-answer");
    // Shortens the time allowed for the keyring's answer, and must be set before Make() starts the
    // load.
    bound = std::chrono::milliseconds(200);
    Make();
    WifiPasswordStore &store = wifiParts->Passwords();
    bool loaded = false;
    QObject::connect(&store, &WifiPasswordStore::Loaded, [&] { loaded = true; });
    // Loaded is emitted on giving up as well, so whoever waits for it is not left hanging by a
    // silent keyring.
    ASSERT_TRUE(waitFor([&] { return loaded; }, 10000));
    EXPECT_EQ(store.State(), WifiPasswordStore::Keyring::Absent);
    // Delivers the answer after the store has given up; it must change neither the password nor
    // the state.
    keyring->answerPending();
    EXPECT_TRUE(store.Password().isEmpty());
    EXPECT_EQ(store.State(), WifiPasswordStore::Keyring::Absent);
}

TEST_F(WifiPanel, SettingsKeepTheNameNeverThePassword)
{
    // A file the USB program wrote, with a password an older version kept in clear.
    {
        // The inner block matters: QSettings writes its file at the latest when destroyed, so the
        // values are on disk before Make() reads them.
        QDir().mkpath(ConfigFolder());
        QSettings usb(IniPath(), QSettings::IniFormat);
        usb.setValue(QStringLiteral("/system/videoSize"), 3);
        usb.setValue(QStringLiteral("/videoProperty/str_birght"), QStringLiteral("61"));
        usb.setValue(QStringLiteral("/system/wifiPass"), QStringLiteral("old-clear-pass"));
        usb.setValue(QStringLiteral("/system/lanuage"), 1);
    }
    Make();
    EXPECT_EQ(window->videoSize, 0) << "the USB camera's keys are not read";
    // The start alone moves the clear password into the keyring, with a single write and before
    // the panel is opened.
    EXPECT_EQ(keyring->writes, std::vector<QString>{QStringLiteral("old-clear-pass")});
    P &panel = Open();
    EXPECT_EQ(panel.Password(), QStringLiteral("old-clear-pass"));
    // Set directly on the window; Close() is what brings it into the file.
    window->wifiName = QStringLiteral("Room 12");
    Close();

    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes, so neither the value nor its key can remain in any section.
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("old-clear-pass"));
    EXPECT_FALSE(text.contains("wifiPass"));
    QSettings saved(IniPath(), QSettings::IniFormat);
    EXPECT_EQ(saved.value(QStringLiteral("/system/wifiname")).toString(), QStringLiteral("Room 12"));
    // Both programs share this file, so the keys of the USB program must come through the save
    // unchanged.
    EXPECT_EQ(saved.value(QStringLiteral("/system/videoSize")).toInt(), 3);
    EXPECT_EQ(saved.value(QStringLiteral("/videoProperty/str_birght")).toString(), QStringLiteral("61"));
    EXPECT_EQ(saved.value(QStringLiteral("/system/lanuage")).toInt(), 1);

    // Read back by the next start: the name returns, the password comes from the keyring.
    P &again = Open();
    EXPECT_EQ(again.Name(), QStringLiteral("Room 12"));
    EXPECT_EQ(again.Password(), QStringLiteral("old-clear-pass"));
}

// In each language of the package, at the program's font and every screen scale: each caption
// is whole in its column (the English ones are longer than it: the panel grows), every status
// fits right of the send buttons, and each button's caption fits its button at the captions'
// normal size, never shrunk; boxes and buttons keep their order without overlapping, the close
// button its corner. Each row shows its own newest status.
TEST_F(WifiPanel, CaptionsAndStatusesAreWholeAndEachRowShowsItsStatus)
{
    // The program's font, set as the program sets it, for this test only.
    struct ProgramFont
    {
        // Initialised before the constructor's body runs, so it holds the previous font. The
        // destructor restores it even when an ASSERT ends the test early.
        const QFont was = QApplication::font();
        ProgramFont() { QApplication::setFont(QFont(QStringLiteral("Arial"), 10, QFont::Normal, false)); }
        ~ProgramFont() { QApplication::setFont(was); }
    } programFont;
    // The texts come from the source tree, so the test needs LUMARO_SOURCE_DIR in its environment.
    SetLangPackagePathForTest(qEnvironmentVariable("LUMARO_SOURCE_DIR") + QStringLiteral("/res/lang/lang.xml"));
    const char *const statuses[] = {"STRING_ChandedWifiName", "STRING_ChandedWifiPass", "STRING_WifiNameNoNull",
                                    "STRING_WifiPassless",    "STRING_SendFaild",       "STRING_DeletePassword"};
    const QSize screens[] = {QSize(800, 600), QSize(1024, 768), QSize(1600, 1200), QSize(2048, 1536)};
    // One loop over both languages and four screens, eight rounds: i = 5 gives language 5 / 4 = 1
    // and screen 5 % 4 = 1, that is English at 1024 x 768.
    for (int i = 0; i < 2 * int(std::size(screens)); ++i) {
        const QString language = QString::number(i / int(std::size(screens))); // 0 Chinese, 1 English
        const QSize screen = screens[i % std::size(screens)];
        SCOPED_TRACE(testing::Message() << "language " << language.toStdString() << ", " << screen.width());
        ASSERT_TRUE(LoadLanguage(language));
        ForceScreenMetrics(QRect(QPoint(), screen), QRect(QPoint(), screen));
        // Built anew in each round, after language and metrics are set, because its layout depends
        // on both.
        P panel{QString(), QString()};
        const QFontMetrics metrics(panel.font());
        const struct {
            P::BoxId box;
            const char *caption;
            int send;
        } rows[] = {{P::NameBox, "STRING_WifiName", CommandIds::WifiSendName},
                    {P::PassBox, "STRING_WifiPass", CommandIds::WifiSendPass}};
        for (const auto &r : rows) {
            const QRect label = panel.LabelRect(r.box);
            EXPECT_LE(metrics.horizontalAdvance(GetLangString(QLatin1String(r.caption))), label.width()) << r.caption;
            const QRect box = panel.Edit(r.box)->GetRect();
            const QRect send = panel.Button(r.send)->GetRect();
            EXPECT_LT(label.right(), box.left());
            EXPECT_LT(box.right(), send.left());
            for (const char *status : statuses)
                EXPECT_LE(send.right() + metrics.horizontalAdvance(GetLangString(QLatin1String(status))),
                          panel.width())
                    << status;
        }
        // An empty caption with unlimited width has no cause to shrink, so it yields the normal
        // size for the current scale.
        const int normal = QVirBtton::CaptionFont(QString(), INT_MAX).pixelSize();
        QImage look(panel.size(), QImage::Format_ARGB32);
        look.fill(Qt::white);
        panel.render(&look);
        for (QVirBtton *b : panel.Buttons()) {
            EXPECT_TRUE(panel.rect().contains(b->GetRect())) << b->GetID();
            // Each pair of different buttons is compared; picture buttons are included, as they
            // are skipped only further down.
            for (QVirBtton *other : panel.Buttons())
                EXPECT_TRUE(other == b || !other->GetRect().intersects(b->GetRect())) << b->GetID() << " " << other->GetID();
            for (P::BoxId box : {P::NameBox, P::PassBox})
                EXPECT_FALSE(panel.Edit(box)->GetRect().intersects(b->GetRect())) << b->GetID();
            if (b->GetNormalPixmap())
                continue; // a picture, no caption
            const QString caption = GetLangString(b->GetCaption());
            const QFont font = QVirBtton::CaptionFont(caption, b->GetRect().width());
            EXPECT_EQ(font.pixelSize(), normal) << b->GetID() << " shrinks \"" << caption.toStdString() << "\"";
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(caption), b->GetRect().width() - 4) << b->GetID();
            // Clear of the frame: at least a pixel between the letters and its border.
            const CaptionPlace at = PlaceOfCaption(look, b->GetRect());
            // Fails on the inverted start values, so the two checks after it compare real letter
            // columns.
            ASSERT_LE(at.textLeft, at.textRight) << b->GetID() << " shows no caption";
            // frameLeft is already the first column inside the border. With 102 there, letters may
            // start at 103 at the earliest, leaving column 102 free.
            EXPECT_GT(at.textLeft, at.frameLeft) << b->GetID() << " \"" << caption.toStdString() << "\" touches its frame";
            EXPECT_LT(at.textRight, at.frameRight) << b->GetID() << " \"" << caption.toStdString() << "\" touches its frame";
        }
        const QRect close = panel.Button(CommandIds::WifiClose)->GetRect();
        // The gap to the panel's right edge must be smaller than the button itself, which holds at
        // every scale without a fixed number.
        EXPECT_LT(panel.width() - close.right(), close.width()) << "the close button left its corner";
    }
    // The loop ends on the largest screen; the row pictures below are all drawn at one known
    // language and scale.
    ASSERT_TRUE(LoadLanguage(QStringLiteral("1")));
    ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));

    // Sets the flags in the order given, since the order decides which status a row shows.
    auto draw = [](const QList<P::Status> &setInOrder) {
        P panel{QString(), QString()};
        for (P::Status s : setInOrder)
            panel.SetFlag(s, true);
        QImage image(panel.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        panel.render(&image);
        return image;
    };
    const P reference{QString(), QString()};
    // A row of the panel as drawn: its label's band across the panel.
    auto row = [&](const QImage &image, P::BoxId box) {
        // The band spans the full width, so it takes in the status to the right of the send
        // button.
        const QRect label = reference.LabelRect(box);
        return image.copy(0, label.top(), image.width(), label.height());
    };
    // StatusCount is no real flag and stands for a row without a status.
    constexpr P::Status kNone = P::StatusCount;
    // Each case names the status expected in either row. SendFailed belongs to the name row, so it
    // yields to a later NameChanged but stands beside PassTooShort.
    const struct {
        QList<P::Status> set; // in this order
        P::Status nameRow, passRow;
    } cases[] = {
        {{P::NameChanged, P::SendFailed}, P::SendFailed, kNone},
        {{P::SendFailed, P::NameChanged}, P::NameChanged, kNone},
        {{P::SendFailed, P::NameEmpty}, P::NameEmpty, kNone},
        {{P::PassChanged, P::NameChanged}, P::NameChanged, P::PassChanged},
        {{P::NameChanged, P::PassRemoved}, P::NameChanged, P::PassRemoved},
        {{P::SendFailed, P::PassTooShort}, P::SendFailed, P::PassTooShort},
        {{P::PassTooShort, P::PassChanged}, kNone, P::PassChanged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.nameRow) << " " << int(c.passRow));
        const QImage drawn = draw(c.set);
        // The expected picture is a panel with just that one flag set, or none for kNone. Equal
        // rows mean that the older status left no trace.
        const auto alone = [&](P::Status s) { return draw(s == kNone ? QList<P::Status>{} : QList<P::Status>{s}); };
        EXPECT_EQ(row(drawn, P::NameBox), row(alone(c.nameRow), P::NameBox)) << "the name row";
        EXPECT_EQ(row(drawn, P::PassBox), row(alone(c.passRow), P::PassBox)) << "the password row";
    }
    // The package path and loaded languages outlive the test, so they are reset for the tests that
    // follow in the same process.
    SetLangPackagePathForTest(QString());
    ResetLanguagesForTest();
}

} // namespace

// The Wi-Fi panel as a teacher uses it, clicked and typed at the points of a 1024 x 768
// screen, through the main window and the Wi-Fi link down to the scriptable camera library.
#include "CommandIds.h"
#include "LangPackage.h"
#include "QChangeWifiWidget.h"
#include "QVirEdit.h"
#include "WifiPasswordStore.h"
#include "WifiWindowFixture.h"

#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <string>

namespace {

using kavix_fake::Command;
using P = QChangeWifiWidget;

// Centres of the boxes and buttons at scale 1.
const QPoint kNameBox(114, 50);
const QPoint kPassBox(114, 80);
const QPoint kSendName(195, 52);
const QPoint kSendPass(195, 82);
const QPoint kRemovePass(135, 122);
const QPoint kReboot(215, 122);
const QPoint kClose(340, 20);

std::vector<std::string> sent(const std::string &function)
{
    std::vector<std::string> out;
    for (const auto &c : KavixFake::calls())
        if (c.function == function)
            out.push_back(c.arguments);
    return out;
}

class WifiPanel : public WifiWindowFixture
{
protected:
    P &Open()
    {
        if (!window)
            Make();
        window->SetWifi();
        P *panel = wifiParts->Panel();
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    void Click(QPoint at) { QTest::mouseClick(wifiParts->Panel(), Qt::LeftButton, Qt::NoModifier, at); }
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
        QList<P::Status> on;
        for (int s = 0; s < P::StatusCount; ++s)
            if (wifiParts->Panel()->Flag(P::Status(s)))
                on << P::Status(s);
        return on;
    }
    void WaitForResult(P::Status flag)
    {
        ASSERT_TRUE(waitFor([&] { return wifiParts->Panel()->Flag(flag); }, 15000)) << "no result";
    }
};

TEST_F(WifiPanel, FieldRulesBeforeAnythingIsSent)
{
    P &panel = Open();
    // Empty name: refused.
    Click(kSendName);
    EXPECT_EQ(Flags(), (QList<P::Status>{P::NameEmpty, P::SendFailed}));
    // Seven characters: refused; the password box and its line edit are masked.
    Type(kPassBox, QStringLiteral("1234567"));
    EXPECT_EQ(panel.LineEdit()->echoMode(), QLineEdit::Password);
    Click(kSendPass);
    EXPECT_TRUE(panel.Flag(P::PassTooShort));
    EXPECT_TRUE(sent("SendChangePass").empty());
    // Eight: sent, and the store keeps what was sent.
    Type(kPassBox, QStringLiteral("12345678"));
    Click(kSendPass);
    WaitForResult(P::PassChanged);
    EXPECT_EQ(sent("SendChangePass"), std::vector<std::string>{"12345678"});
    EXPECT_EQ(wifiParts->Passwords().Password(), QStringLiteral("12345678"));
    EXPECT_EQ(keyring->writes, std::vector<QString>{QStringLiteral("12345678")});
    // A name of blanks is a name.
    Type(kNameBox, QStringLiteral("   "));
    EXPECT_EQ(panel.LineEdit()->echoMode(), QLineEdit::Normal);
    Click(kSendName);
    WaitForResult(P::NameChanged);
    EXPECT_EQ(sent("SendChangeName"), std::vector<std::string>{"   "});
    EXPECT_EQ(window->wifiName, QStringLiteral("   "));
}

TEST_F(WifiPanel, RemoveAndRestartAskTheCameraAndWarn)
{
    P &panel = Open();
    Type(kPassBox, QStringLiteral("still-here"));
    Click(kRemovePass);
    WaitForResult(P::PassRemoved);
    EXPECT_EQ(sent("SendClearPass").size(), 1u);
    EXPECT_TRUE(panel.Password().isEmpty());
    EXPECT_TRUE(panel.Edit(P::PassBox)->GetText().isEmpty());
    EXPECT_EQ(keyring->writes, std::vector<QString>{QString()});
    ASSERT_TRUE(waitFor([&] { return ui.callsOf(FakeUiServices::Kind::Message).size() == 1; }, 5000));
    EXPECT_EQ(ui.calls.back().text, GetLangString(QStringLiteral("STRING_WifiWeak")));
    // A refused restart says so in the name row.
    KavixFake::setResult(Command::Reboot, 0);
    Click(kReboot);
    WaitForResult(P::SendFailed);
    EXPECT_EQ(sent("SendReboot").size(), 1u);
}

TEST_F(WifiPanel, OverlongValuesGoToTheCameraWhichDecidesAClosedPanelSendsNothing)
{
    P &panel = Open();
    // Longer than the camera takes: sent as typed; the camera's refusal shows.
    const QString name(40, QLatin1Char('n'));
    KavixFake::setResult(Command::Name, 0);
    Type(kNameBox, name);
    Click(kSendName);
    WaitForResult(P::SendFailed);
    EXPECT_EQ(sent("SendChangeName"), std::vector<std::string>{name.toStdString()});
    EXPECT_TRUE(window->wifiName.isEmpty());
    // A closed panel sends nothing of what was typed into it.
    const size_t calls = KavixFake::calls().size();
    Type(kNameBox, QStringLiteral("never sent"));
    Click(kClose);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(Flags().isEmpty());
    QApplication::processEvents();
    size_t sends = 0;
    const auto all = KavixFake::calls();
    for (size_t i = calls; i < all.size(); ++i)
        sends += all[i].function.rfind("Send", 0) == 0;
    EXPECT_EQ(sends, 0u);
}

TEST_F(WifiPanel, StatusAfterEachResult)
{
    P &panel = Open();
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
        ui.calls.clear();
        window->ChangeWifiNameOrPasReult(c.type, QStringLiteral("value"));
        EXPECT_EQ(Flags(), c.after);
        EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), c.warning ? 1u : 0u);
    }
}

TEST_F(WifiPanel, TheValueSentIsStoredNotTheBoxAtResultTime)
{
    P &panel = Open();
    Type(kNameBox, QStringLiteral("Room 12"));
    KavixFake::hold(Command::Name);
    Click(kSendName);
    ASSERT_TRUE(KavixFake::waitUntilHeld(Command::Name, std::chrono::seconds(10)));
    Type(kNameBox, QStringLiteral("Typo"));
    KavixFake::release();
    WaitForResult(P::NameChanged);
    EXPECT_EQ(window->wifiName, QStringLiteral("Room 12"));
    EXPECT_EQ(panel.Name(), QStringLiteral("Typo"));
}

TEST_F(WifiPanel, TypingReplacesDeletingKeepsTheFirstCharacterReopeningKeepsTheValues)
{
    P &panel = Open();
    Type(kNameBox, QStringLiteral("abc"));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(panel.LineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(panel.Name(), QStringLiteral("a"));
    Type(kPassBox, QStringLiteral("typed-pass"));
    Click(kSendName);
    WaitForResult(P::NameChanged);
    Click(kClose);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(Flags().isEmpty());
    window->SetWifi();
    EXPECT_EQ(wifiParts->Panel(), &panel);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.Edit(P::NameBox)->GetText(), QStringLiteral("a"));
    EXPECT_EQ(panel.Edit(P::PassBox)->GetText(), QStringLiteral("typed-pass"));
    EXPECT_TRUE(Flags().isEmpty());
    // The panel follows the main window's geometry, centred in its size.
    panel.MoveToCentreOf(QRect(50, 60, 800, 600));
    EXPECT_EQ(panel.pos(), QPoint((800 - 360) / 2, (600 - 150) / 2));
}

TEST_F(WifiPanel, ThePasswordIsDrawnAsBullets)
{
    // Two panels whose passwords differ but have one length draw the same password box;
    // their name boxes, in clear, differ.
    auto draw = [](const QString &name, const QString &password) {
        P panel(name, password);
        panel.resize(360, 150);
        QImage image(panel.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        panel.render(&image);
        return image;
    };
    const QImage a = draw(QStringLiteral("Lab 1"), QStringLiteral("secret12"));
    const QImage b = draw(QStringLiteral("Hall 9"), QStringLiteral("abcdefgh"));
    const QRect passBox(64, 70, 100, 20);
    const QRect nameBox(64, 40, 100, 20);
    EXPECT_EQ(a.copy(passBox), b.copy(passBox));
    EXPECT_NE(a.copy(nameBox), b.copy(nameBox));
    P panel(QString(), QStringLiteral("secret12"));
    EXPECT_EQ(panel.Edit(P::PassBox)->DisplayText(), QString(8, QChar(0x2022)));
}

TEST_F(WifiPanel, ARestartShowsTheKeyringsPasswordWithoutOneTheSessionsOnly)
{
    keyring->hasEntry = true;
    keyring->value = QStringLiteral("kept-in-keyring");
    P &panel = Open();
    EXPECT_EQ(panel.Password(), QStringLiteral("kept-in-keyring"));
    EXPECT_EQ(panel.Edit(P::PassBox)->DisplayText(), QString(15, QChar(0x2022)));
    Close();

    keyring->present = false;
    P &second = Open();
    EXPECT_TRUE(second.Password().isEmpty());
    EXPECT_EQ(wifiParts->Passwords().State(), WifiPasswordStore::Keyring::Absent);
    Type(kPassBox, QStringLiteral("session-only"));
    Click(kSendPass);
    WaitForResult(P::PassChanged);
    EXPECT_EQ(wifiParts->Passwords().Password(), QStringLiteral("session-only"));
    EXPECT_TRUE(keyring->writes.empty());
}

TEST_F(WifiPanel, AKeyringThatDoesNotAnswerIsGivenUpAndItsLateAnswerDropped)
{
    keyring->answers = false;
    keyring->hasEntry = true;
    keyring->value = QStringLiteral("late-answer");
    bound = std::chrono::milliseconds(200);
    Make();
    WifiPasswordStore &store = wifiParts->Passwords();
    bool loaded = false;
    QObject::connect(&store, &WifiPasswordStore::Loaded, [&] { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded; }, 10000));
    EXPECT_EQ(store.State(), WifiPasswordStore::Keyring::Absent);
    keyring->answerPending();
    EXPECT_TRUE(store.Password().isEmpty());
    EXPECT_EQ(store.State(), WifiPasswordStore::Keyring::Absent);
}

TEST_F(WifiPanel, SettingsKeepTheNameNeverThePassword)
{
    // A file the USB program wrote, with a password an older version kept in clear.
    {
        QDir().mkpath(ConfigFolder());
        QSettings usb(IniPath(), QSettings::IniFormat);
        usb.setValue(QStringLiteral("/system/videoSize"), 3);
        usb.setValue(QStringLiteral("/videoProperty/str_birght"), QStringLiteral("61"));
        usb.setValue(QStringLiteral("/system/wifiPass"), QStringLiteral("old-clear-pass"));
        usb.setValue(QStringLiteral("/system/lanuage"), 1);
    }
    Make();
    EXPECT_EQ(window->videoSize, 0) << "the USB camera's keys are not read";
    EXPECT_EQ(keyring->writes, std::vector<QString>{QStringLiteral("old-clear-pass")});
    P &panel = Open();
    EXPECT_EQ(panel.Password(), QStringLiteral("old-clear-pass"));
    window->wifiName = QStringLiteral("Room 12");
    Close();

    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("old-clear-pass"));
    EXPECT_FALSE(text.contains("wifiPass"));
    QSettings saved(IniPath(), QSettings::IniFormat);
    EXPECT_EQ(saved.value(QStringLiteral("/system/wifiname")).toString(), QStringLiteral("Room 12"));
    EXPECT_EQ(saved.value(QStringLiteral("/system/videoSize")).toInt(), 3);
    EXPECT_EQ(saved.value(QStringLiteral("/videoProperty/str_birght")).toString(), QStringLiteral("61"));
    EXPECT_EQ(saved.value(QStringLiteral("/system/lanuage")).toInt(), 1);

    // Read back by the next start: the name returns, the password comes from the keyring.
    P &again = Open();
    EXPECT_EQ(again.Name(), QStringLiteral("Room 12"));
    EXPECT_EQ(again.Password(), QStringLiteral("old-clear-pass"));
}

} // namespace

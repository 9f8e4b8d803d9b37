/*
 * Tests the fake that other tests rely on: its nesting, the order of its answers and its records.
 * Requests go through UiServices::instance(), as a caller without knowledge of the fake would make
 * them, while the queues and calls are reached through the fake object.
 */
#include "FakeUiServices.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

class FakeUiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "support_fake_ui_test";
        static char *argv[] = {name, nullptr};
        // Widgets such as QMenu need a QApplication. It keeps references to argc and argv, so
        // these are static like the application and last as long.
        static QApplication app(argc, argv);
    }
};

TEST_F(FakeUiTest, InstallsItselfAndRestoresThePrevious)
{
    UiServices *production = &UiServices::instance();
    {
        FakeUiServices outer;
        EXPECT_EQ(&UiServices::instance(), &outer);
        {
            FakeUiServices inner;
            EXPECT_EQ(&UiServices::instance(), &inner);
        }
        // The inner fake put back the outer one, not the production services, because each
        // remembers just the instance it replaced.
        EXPECT_EQ(&UiServices::instance(), &outer);
    }
    EXPECT_EQ(&UiServices::instance(), production);
}

TEST_F(FakeUiTest, BoxesAnswerFromTheQueueThenByDefault)
{
    FakeUiServices ui;
    ui.messageAnswers.push_back(QMessageBox::No);
    auto &services = UiServices::instance();
    EXPECT_EQ(services.question(nullptr, QStringLiteral("t"), QStringLiteral("q")), QMessageBox::No);
    // The single queued answer is used up, so this time the box falls back to its own buttons.
    EXPECT_EQ(services.question(nullptr, QStringLiteral("t"), QStringLiteral("q")), QMessageBox::Yes);
    // Ok comes before Cancel by value, so getting Cancel proves that the default button goes
    // before the first one.
    EXPECT_EQ(services.warning(nullptr, QStringLiteral("t"), QStringLiteral("w"), QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Cancel),
              QMessageBox::Cancel);
    ASSERT_EQ(ui.calls.size(), 3u);
    EXPECT_EQ(ui.calls[2].icon, QMessageBox::Warning);
    EXPECT_EQ(ui.calls[2].text, QStringLiteral("w"));
}

TEST_F(FakeUiTest, DialogsMenusAndSleeps)
{
    FakeUiServices ui;
    auto &services = UiServices::instance();
    ui.pathAnswers = {QStringLiteral("/tmp/a.jpg")};
    EXPECT_EQ(services.getSaveFileName(nullptr, QStringLiteral("Save"), QStringLiteral("/tmp"), QStringLiteral("*.jpg")),
              QStringLiteral("/tmp/a.jpg"));
    // The save dialog above took the only path, so this one counts as cancelled.
    EXPECT_EQ(services.getExistingDirectory(nullptr, QStringLiteral("Folder"), QString(), QFileDialog::ShowDirsOnly),
              QString());
    EXPECT_FALSE(services.getColor(Qt::red, nullptr, QString(), {}).isValid());

    QMenu menu;
    bool triggered = false;
    menu.addAction(QStringLiteral("&Open"));
    QObject::connect(menu.addAction(QStringLiteral("E&xit")), &QAction::triggered, [&] { triggered = true; });
    // Given without the '&' of "E&xit", as the fake compares captions after removing it.
    ui.menuAnswers = {QStringLiteral("Exit")};
    QAction *chosen = services.execMenu(&menu, QPoint(5, 5));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(triggered);
    // No answer is left, so the menu is dismissed; it is recorded all the same, which makes two
    // entries below.
    EXPECT_EQ(services.execMenu(&menu, QPoint()), nullptr);
    const auto menus = ui.callsOf(FakeUiServices::Kind::Menu);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].detail, (QStringList{QStringLiteral("Open"), QStringLiteral("Exit")}));

    services.sleep(std::chrono::milliseconds(500));
    services.sleep(std::chrono::milliseconds(100));
    // 500 and 100 add up to 600 ms, though the test never waits.
    EXPECT_EQ(ui.totalSlept(), std::chrono::milliseconds(600));
}

} // namespace

// The real program on a virtual screen reads the demo camera's page: the OCR button, a name
// typed into the save dialog, and the saved document holds the page's ten lines, first from
// the whole frame (the page lies turned on the desk beside the clock), then from the page
// selected with the region tool. Every process the test starts is stopped by its pid.

#include "DocumentReaders.h"
#include "ProgramWalk.h"
#include "TextScore.h"
#include "ToolbarLayout.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The demo camera's first page (its art is drawn by the camera library's page generator).
const QStringList kPageLines = {
    "Light and Shadow", "1. Light travels in straight lines.", "2. Shadows form where light is blocked.",
    "3. A shadow is longest in the early", "morning and late afternoon.", "4. Mirrors reflect light;",
    "lenses bend it.", "Try it: hold a pencil under the lamp", "and move it up and down.",
    "What happens to the shadow?"};

// Character accuracy of the page's lines, each against the saved line that matches it best.
double pageAccuracy(const QStringList &saved)
{
    double errors = 0, length = 0;
    for (const QString &line : kPageLines) {
        double best = 0;
        for (const QString &s : saved)
            best = std::max(best, TextScore(line, s, false).characters());
        errors += (1.0 - best) * line.size();
        length += line.size();
    }
    return 1.0 - errors / length;
}

// The bright page in a screenshot: the box of the paper-coloured pixels inside area.
QRect pageOnScreen(const QImage &shot, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QRgb c = shot.pixel(x, y);
            if (qGray(c) > 200 && std::abs(qRed(c) - qBlue(c)) < 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

class OcrE2E : public ProgramWalk {
protected:
    // Clicks the button, names the document in the save dialog and waits for the file, then
    // closes the box that names it. Keys go only to a window that holds the keyboard: typed
    // into the dialog before it had the focus, or sent before the box showed, they were lost
    // on a busy machine, and the box left open took the next walk's clicks.
    QStringList recognise(QPoint button, const QString &path)
    {
        const QStringList before = WindowIds(pid, env);
        const auto dialogShown = [&] { return NewWindowShown(pid, before, env); };
        bool asked = false;
        for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
            Click(button, env);
            asked = Poll(dialogShown, 10s);
        }
        EXPECT_TRUE(asked) << "no save dialog";
        if (!asked)
            return {};
        const QString dialog = WaitForNewFocus(pid, before, env);
        EXPECT_FALSE(dialog.isEmpty()) << "the save dialog took no keys";
        if (dialog.isEmpty())
            return {};
        Xdotool({"type", "--delay", "20", path}, env);
        Xdotool({"key", "Return"}, env);
        // The default kind is Word (rich text): the name gets ".doc".
        const QString document = path + ".doc";
        const bool saved = Poll([&] { return QFileInfo(document).size() > 0; }, 90s);
        EXPECT_TRUE(saved) << document.toStdString();
        QStringList withDialog = before;
        withDialog << dialog;
        const QString named = WaitForNewFocus(pid, withDialog, env, 30s);
        EXPECT_FALSE(named.isEmpty()) << "no box names the document";
        if (!named.isEmpty()) {
            Xdotool({"key", "Return"}, env);
            EXPECT_TRUE(Poll([&] { return !WindowIds(pid, env).contains(named); }, 10s)) << "the box stays";
        }
        return saved ? readDocument(document) : QStringList();
    }
};

TEST_P(OcrE2E, TheDemoPageIsReadWholeAndSelected)
{
    ASSERT_NO_FATAL_FAILURE(Launch(false));
    const QRect geometry = windows.main;

    // The OCR and region buttons where the bottom bar places them at scale 1.
    const auto entries = ToolbarLayout::ReadSection(ToolbarLayout::kToolBarsPath, QStringLiteral("ToolBars"), 1,
                                                    ToolbarLayout::Nesting::InWindows);
    ASSERT_TRUE(entries.has_value());
    const auto kept = ToolbarLayout::FilterBottomBar(*entries, 2, false);
    ASSERT_FALSE(kept.isEmpty());
    const int barTop = geometry.height() - 69;
    const QRect area(0, 10, geometry.width(), 59);
    const int buttonTop = 15 + (area.height() - 15 - 15 - kept.first().h) / 2;
    QPoint ocr, region;
    for (const auto &e : kept) {
        const QRect r = ToolbarLayout::BottomBarRect(area, 1.0, e, buttonTop);
        const QPoint at = geometry.topLeft() + QPoint(r.center().x(), barTop + r.center().y());
        if (e.uID == 80)
            ocr = at;
        if (e.uID == 50)
            region = at;
    }
    ASSERT_FALSE(ocr.isNull());
    ASSERT_FALSE(region.isNull());

    // The first frames lay the view out: the page shows.
    const QString shotPath = box->ShotPath(QStringLiteral("ocr-page.png"));
    const QRect view(geometry.left(), geometry.top(), geometry.width(), barTop - 4);
    const auto pageShown = [&] {
        Grab(shotPath, env);
        return pageOnScreen(QImage(shotPath), view);
    };
    ASSERT_TRUE(Poll([&] { return pageShown().width() > 100; }, 20s)) << "no page on the screen";

    const QStringList whole = recognise(ocr, box->FilePath("whole"));
    EXPECT_GE(pageAccuracy(whole), 0.98) << whole.join(u'|').toStdString();

    // The region tool, then a drag around the page as the screen shows it (the program takes
    // the click and the drag in the order they come).
    Click(region, env);
    const QRect page = pageShown();
    ASSERT_GT(page.width(), 100);
    const QRect drag = page.adjusted(-12, -12, 12, 12) & geometry;
    Xdotool({"mousemove", QString::number(drag.left()), QString::number(drag.top()), "mousedown", "1"}, env);
    Xdotool({"mousemove", QString::number(drag.center().x()), QString::number(drag.center().y())}, env);
    Xdotool({"mousemove", QString::number(drag.right()), QString::number(drag.bottom()), "mouseup", "1"}, env);
    const QStringList selected = recognise(ocr, box->FilePath("selected"));
    EXPECT_GE(pageAccuracy(selected), 0.98) << selected.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, OcrE2E, OnDesktop(Program::Usb, true), WalkName);

} // namespace

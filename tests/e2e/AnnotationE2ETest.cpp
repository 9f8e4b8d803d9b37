// Annotation on a real X server (Xvfb with xcompmgr): the main window with the demo camera,
// xdotool drawing every mark type over the live picture and, on the desktop page, over a
// small test window; with the select tool a click reaches that window; Ctrl+F leaves the
// screen annotation. The toolbar's clicks are sent as the annotation toolbar sends them.
// Screenshots go to LUMARO_SHOT_DIR when set. Every process started here is stopped by pid.

#include "AnnotationE2EKit.h"
#include "CommandIds.h"

namespace {

using namespace annotation_e2e;

TEST_F(AnnotationE2E, EveryMarkOverTheLivePictureFollowsTheView)
{
    ASSERT_NE(live()->GetLiveMarkLayers(), nullptr);
    const QRect image = live()->ViewMatrix().mapRect(live()->ImageRect());
    const QRect area = image.intersected(live()->rect()).adjusted(20, 20, -20, -80);
    const QPoint origin = live()->mapToGlobal(QPoint(0, 0));
    DrawEveryType(liveCore(), area.translated(origin), "live");
    Shot(QStringLiteral("annotation-live.png"));
    // Undo, redo, zoom: the marks stay with the picture.
    const size_t n = liveCore().Marks().size();
    Send(CommandIds::MarkUndo);
    EXPECT_TRUE(liveCore().Marks().back()->m_hidden);
    Send(CommandIds::MarkRedo);
    EXPECT_FALSE(liveCore().Marks().back()->m_hidden);
    EXPECT_EQ(liveCore().Marks().size(), n);
    const int framesBefore = live()->FrameCount();
    live()->ZoomOut();
    // Shown for review once a couple of frames have been drawn at the new zoom.
    EXPECT_TRUE(WaitFor([&] { return live()->FrameCount() >= framesBefore + 2; }, 5000))
        << "no frames after zooming out";
    QCoreApplication::processEvents();
    Shot(QStringLiteral("annotation-live-zoomed-out.png"));
    Send(CommandIds::MarkDelete);
    EXPECT_TRUE(liveCore().Marks().empty());
}

TEST_F(AnnotationE2E, ScreenMarksOverAnotherWindowClickThroughAndCtrlF)
{
    ScreenMarksOverAWindow(QStringLiteral("screen"));
    if (HasFatalFailure())
        return;

    // Back to a pen, then Ctrl+F: the layers go and the main window comes back.
    Choose(kTools[0]);
    ASSERT_TRUE(WaitFor([&] { return window->ScreenMark()->InputLayer().isActiveWindow(); }, 3000));
    ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")}));
    EXPECT_TRUE(WaitFor([&] { return window->ScreenMark()->InputLayer().isHidden(); }, 3000));
    EXPECT_TRUE(window->ScreenMark()->DrawLayer().isHidden());
    EXPECT_TRUE(WaitFor([&] { return window->isVisible() && window->isMaximized(); }, 3000));
}

// A new user's walk: a snapshot (the bottom bar's snapshot command), the tip's link to the
// picture, the viewer showing it over the directory page, edits, undo and save as.
TEST_F(AnnotationE2E, NewUserWalkSnapshotTipViewerEditsUndoSaveAs)
{
    QVideoWidget *page = window->Pages()->videoPage;
    // The tip hides itself 5 s after it shows; on a busy machine the click can come later than
    // that. Its hiding by time is not what this walk checks, so it stays until clicked.
    page->SetTipScheduler([](int, std::function<void()>) {});
    page->HandleBtnInd(CommandIds::Scan);
    ASSERT_TRUE(WaitFor([&] { return page->GetSnapTip() && page->GetSnapTip()->isVisible(); }, 20000))
        << "no snapshot tip";
    const QString saved = window->LastSavedFileName();
    ASSERT_TRUE(QImageReader(saved).canRead()) << saved.toStdString();
    QSnapTipWidget *tip = page->GetSnapTip();
    // A re-fit of the view may bring its zoom tip up over the middle for 2 s: it is put away
    // at once.
    page->GetView()->GetZoomTip()->hide();
    // The tip lays its links out as it paints.
    ASSERT_TRUE(WaitFor([&] { return Exposed(*tip) && !tip->GetOpenFileRect().isEmpty(); }, 3000))
        << "the tip shows no link";
    ASSERT_TRUE(tip->isVisible());
    Shot(QStringLiteral("new-user-snapshot-tip.png"));
    const QPoint link = tip->mapToGlobal(tip->GetOpenFileRect().center());
    ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(link.x()), QString::number(link.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    QDirectoryWidget *directoryPage = window->Pages()->directoryPage;
    ASSERT_TRUE(WaitFor([&] { return directoryPage->madeViewer() && directoryPage->madeViewer()->isVisible(); },
                        5000))
        << "the viewer did not open; tip shown " << tip->isVisible() << " view type "
        << int(window->State().m_CurViewType.load()) << " link " << link.x() << "," << link.y() << " viewer made "
        << bool(directoryPage->madeViewer());
    QFullSrcnImageView *viewer = directoryPage->madeViewer();
    EXPECT_TRUE(WaitFor([&] { return !viewer->isLoading(); }, 5000)) << "the picture did not arrive";
    EXPECT_TRUE(viewer->isLoaded());
    EXPECT_EQ(QDir::cleanPath(viewer->path()), QDir::cleanPath(saved));
    EXPECT_EQ(window->State().m_CurViewType.load(), ViewType::Directory);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_TRUE(WaitFor([&] { return Exposed(*viewer); }, 5000)) << "the viewer is not shown";
    QCoreApplication::processEvents();
    Shot(QStringLiteral("new-user-viewer.png"));

    // Edits from the panel: turn right, threshold, undo the threshold, save as.
    FakeUiServices ui;
    const QDir work(window->WorkFolder());
    const QString saveAs = work.filePath(QStringLiteral("walk"));
    ui.pathAnswers.push_back(saveAs);
    const QSize shot = QImageReader(saved).size();
    auto press = [&](int row, int column) {
        const QPoint p = viewer->panel()->mapToGlobal(QFullSrnPanel::IconRect(row, column).center());
        return Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    };
    const int start = viewer->historyCursor();
    ASSERT_TRUE(press(1, 1)); // turn right
    ASSERT_TRUE(WaitFor([&] { return viewer->historyCursor() == start + 1; }, 20000)) << "the turn did not land";
    ASSERT_TRUE(press(0, 2)); // threshold
    ASSERT_TRUE(WaitFor([&] { return viewer->historyCursor() == start + 2; }, 20000)) << "the threshold did not land";
    ASSERT_TRUE(press(1, 4)); // undo
    ASSERT_TRUE(WaitFor([&] { return viewer->historyCursor() == start + 1; }, 5000)) << "undo did not land";
    ASSERT_TRUE(press(1, 6)); // save as
    QString written;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString &n : work.entryList({QStringLiteral("walk*")}, QDir::Files))
                if (QImageReader(work.filePath(n)).canRead())
                    written = work.filePath(n);
            return !written.isEmpty();
        },
        20000))
        << "nothing saved";
    // The turned picture without the threshold: width and height swapped, colours kept.
    EXPECT_EQ(QImageReader(written).size(), shot.transposed());
    const QImage out(written);
    int grey = 0, samples = 0;
    for (int y = 0; y < out.height(); y += out.height() / 16)
        for (int x = 0; x < out.width(); x += out.width() / 16, ++samples) {
            const QColor c = out.pixelColor(x, y);
            grey += (c.red() == c.green() && c.green() == c.blue() && (c.red() == 0 || c.red() == 255));
        }
    EXPECT_LT(grey, samples / 2) << "the threshold came back";
    Shot(QStringLiteral("new-user-viewer-saved.png"));

    // Split into 2 x 2 tiles, then recombine 2 x 2 cells, from the panel and the split
    // panel's boxes as a user does; a double click closes the viewer, and the directory page
    // under it lists every file of the work folder without being left.
    const auto pressWord = [&](const char *word) {
        for (int row = 0; row < QFullSrnPanel::Rows(); ++row)
            for (int column = 0; column < QFullSrnPanel::Columns(); ++column)
                if (QFullSrnPanel::KeyWord(row, column) == QString::fromUtf8(word))
                    return press(row, column);
        return false;
    };
    const auto clickAt = [](QPoint p) {
        return Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    };
    const auto enterCounts = [&] {
        ASSERT_TRUE(pressWord("切"));
        ASSERT_TRUE(WaitFor([&] { return viewer->inSplitMode() && viewer->splitPanel()->isVisible(); }, 5000));
        QSplitPicWidget *counts = viewer->splitPanel();
        for (int id = 0; id < 2; ++id) {
            ASSERT_TRUE(clickAt(counts->mapToGlobal(counts->Edit(id)->GetRect().center())));
            ASSERT_TRUE(WaitFor([&] { return counts->LineEdit()->hasFocus(); }, 5000)) << "box " << id;
            ASSERT_TRUE(Xdotool({QStringLiteral("type"), QStringLiteral("2")}));
            ASSERT_TRUE(WaitFor([&] { return (id == 0 ? counts->rowsText() : counts->columnsText()) == "2"; }, 5000))
                << "box " << id;
        }
        ASSERT_TRUE(clickAt(counts->mapToGlobal(counts->Button(QSplitPicWidget::kOkId)->GetRect().center())));
        ASSERT_TRUE(WaitFor([&] { return viewer->splitRows() == 2 && viewer->splitColumns() == 2; }, 5000));
        // The selection: most of the picture as drawn.
        const QRect over = viewer->drawnRect().adjusted(30, 30, -30, -30);
        const QPoint from = viewer->mapToGlobal(over.topLeft()), to = viewer->mapToGlobal(over.bottomRight());
        ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                             QString::number(from.x() + 40), QString::number(from.y() + 40), QStringLiteral("mousemove"),
                             QString::number(to.x()), QString::number(to.y()), QStringLiteral("mouseup"),
                             QStringLiteral("1")}));
        ASSERT_TRUE(WaitFor([&] { return viewer->selectionFixed(); }, 5000)) << "no selection";
    };
    const auto files = [&] { return work.entryList(QDir::Files, QDir::Name); };
    const int kept = int(files().size());
    enterCounts();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pressWord("切"));
    ASSERT_TRUE(WaitFor([&] { return files().size() == kept + 4; }, 20000)) << files().join(' ').toStdString();
    // The message that the tiles are done stands over the split panel's boxes a while.
    ASSERT_TRUE(WaitFor([&] { return !viewer->toast()->isVisible(); }, 10000));
    enterCounts();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pressWord("重组"));
    ASSERT_TRUE(WaitFor([&] { return files().size() == kept + 5; }, 20000)) << files().join(' ').toStdString();

    QDirectoryWidget *directory = window->Pages()->directoryPage;
    QListView *listed = directory->host()->findChild<QListView *>();
    ASSERT_NE(listed, nullptr) << "no thumbnail library";
    const auto names = [&] {
        QStringList out;
        for (int i = 0; i < listed->model()->rowCount(); ++i)
            out << listed->model()->index(i, 0).data().toString();
        out.sort();
        return out;
    };
    const QPoint inside = viewer->mapToGlobal(viewer->rect().center());
    ASSERT_TRUE(DoubleClickHere(inside));
    ASSERT_TRUE(WaitFor([&] { return !viewer->isVisible(); }, 5000)) << "the viewer stayed";
    EXPECT_TRUE(directory->isVisible());
    EXPECT_TRUE(WaitFor([&] { return names() == files(); }, 10000))
        << "listed: " << names().join(' ').toStdString() << "\nin the folder: " << files().join(' ').toStdString();
    Shot(QStringLiteral("directory-after-viewer.png"));
}

// Last: the compositing manager goes, and the screen layers carry a desktop picture.
TEST_F(AnnotationE2E, WithoutCompositorTheMarksLieOverAPictureOfTheDesktop)
{
    window.reset();
    g_display->StopCompositor();
    ASSERT_TRUE(WaitFor([] { return !Compositor::IsRunning(); }, 5000));
    // Qt reads the loss (and gives its translucent windows new X windows) before the new window comes.
    QApplication::processEvents();
    window = std::make_unique<Quorvel>(*ov, &slot);
    window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window->show();
    ClickTarget target;
    target.setGeometry(560, 420, 260, 160);
    target.show();
    // The desktop's picture is taken with the target on the screen and the main window gone.
    ASSERT_TRUE(WaitFor([&] { return Exposed(target) && Exposed(*window); }, 5000));
    window->switchToDesktop();
    ASSERT_TRUE(WaitFor([&] { return !Exposed(*window) && Exposed(*window->Wheel()); }, 5000));
    Choose(kTools[0]);
    QFullScrnLabelLayerTop &input = window->ScreenMark()->InputLayer();
    ASSERT_TRUE(input.IsDesktopUnder());
    EXPECT_TRUE(window->ScreenMark()->DrawLayer().isHidden());
    // The wheel is raised over the sheet as the sheet shows.
    ASSERT_TRUE(WaitFor([&] { return Exposed(input) && Exposed(*window->Wheel()); }, 3000));
    // The opaque sheet lies under the navigation wheel, which stays reachable.
    const int sheet = StackIndex(input);
    ASSERT_GT(sheet, 0);
    EXPECT_LT(sheet, StackIndex(*window->Wheel()));
    ASSERT_TRUE(Drag(QPoint(500, 300), QPoint(700, 500))); // across the target window's picture
    ASSERT_EQ(screenCore().Marks().size(), 1u);
    EXPECT_EQ(target.clicks, 0);
    // The target window's colour shows (from the picture), with the red stroke over it, once
    // the sheet has painted.
    const QPoint onStroke = screenCore().Marks().back()->m_points.at(2).toPoint();
    QImage screen;
    WaitFor([&] {
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return screen.pixelColor(790, 570) == QColor(250, 240, 200) &&
               screen.pixelColor(onStroke) == QColor(255, 0, 0);
    }, 5000);
    Shot(QStringLiteral("annotation-screen-no-compositor.png"));
    EXPECT_EQ(screen.pixelColor(790, 570), QColor(250, 240, 200));
    EXPECT_EQ(screen.pixelColor(onStroke), QColor(255, 0, 0));
    // The select tool takes the sheet away and the window below answers again.
    Send(CommandIds::MarkSelect);
    EXPECT_TRUE(input.isHidden());
    ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QStringLiteral("690"), QStringLiteral("440"),
                         QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(WaitFor([&] { return target.clicks == 1; }, 3000));
}

} // namespace

int main(int argc, char **argv)
{
    return RunOnPrivateDisplay(argc, argv);
}

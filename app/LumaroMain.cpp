#include "AllocatorArenas.h"
#include "LumaroMain.h"

#include "AbruptExitGuard.h"
#include "FirstPictureWork.h"
#include "LangPackage.h"
#include "OvInterface.h"
#include "PictureLoader.h"
#include "ProgramPaths.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "RecordingRepairer.h"
#include "Quorvel.h"
#include "SingleInstance.h"
#include "StartupLanguage.h"
#include "StartupLanguagePackage.h"
#include "SystemLanguage.h"
#include "TempFolder.h"
#include "TerminationSignals.h"
#include "UiServices.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QScreen>

namespace {
std::atomic<Quorvel *> mainWnd{nullptr};
// Boxes stacked over one another at once; a bound, so a box that will not close cannot spin.
constexpr int kMaxModalBoxes = 8;
// How long the end waits for pictures still being decoded: the program ends within a second.
constexpr std::chrono::milliseconds kDecodeEndWait{400};
}

Quorvel *GetMainWnd()
{
    return mainWnd.load();
}

std::atomic<Quorvel *> *MainWndSlot()
{
    return &mainWnd;
}

int LumaroMain(int argc, char **argv, const BuildTraits &traits, const ProgramParts &parts)
{
    ovWriteStage("program entered");
    LimitAllocatorArenas();
    BuildTraits::setCurrent(traits);
    StartupLanguagePackage languagePackage(LangPackagePath());
    // The thumbnail library draws into a native window of the directory page. Qt would make
    // every sibling on the way up native too, and the main window's translucent pop-ups as
    // native children of another depth than the window's buffer are never painted on X11.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    ovWriteStage("toolkit ready");
    InitImageAllocationLimit();
    const QString icon =
        traits.appIcon.startsWith(QLatin1Char(':')) ? traits.appIcon : ProgramPaths::ProgramFile(traits.appIcon);
    if (QFileInfo::exists(icon))
        QApplication::setWindowIcon(QIcon(icon));
    QApplication::setQuitOnLastWindowClosed(false);

    // Ctrl+C and SIGTERM take the close box's way out, so the settings are written.
    TerminationSignals termination([] {
        // A modal box runs a loop of its own that quit() does not reach (the box asking for
        // the camera comes before the main loop): end the boxes first.
        for (int i = 0; i < kMaxModalBoxes; ++i) {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
        }
        if (Quorvel *w = GetMainWnd())
            w->close();
        else
            QCoreApplication::quit();
    });

    SingleInstance instance(QStringLiteral("Lumaro.exe"));
    if (!instance.tryAcquire()) {
        if (instance.lastResult() == SingleInstance::Acquire::Running)
            return 0;
        // Without the lock a second copy could write over this one's settings and files.
        const QString text = QStringLiteral("The program cannot start: it found no private folder of this user "
                                            "for its lock file (%1).")
                                 .arg(instance.lockFilePath().isEmpty() ? QStringLiteral("~/.cache/Lumaro")
                                                                        : instance.lockFilePath());
        qCritical("%s", qPrintable(text));
        UiServices::instance().warning(nullptr, QStringLiteral("Lumaro"), text, QMessageBox::Ok, QMessageBox::NoButton);
        return 1;
    }
    TempFolder::Path();
    ProgramPaths::DataFolder();

    OvInterface ovInterface(parts.makeLink());
    ovWriteStage("cameras listed");

    const QString languageId = languagePackage.Select(
        StartupLanguageId(ProgramPaths::IniReadPath(), SystemLanguage::GetSystemDefaultLangID()));
    ovWriteStage("language package loaded");
    if (traits.checkCameraAtStart && ovInterface.GetDeviceCount() < 1) {
        UiServices::instance().warning(GetMainWnd(), GetLangString(QStringLiteral("STRING_TITLE")),
                                       GetLangString(QStringLiteral("STRING_CONECTCOM")), QMessageBox::Ok,
                                       QMessageBox::NoButton);
        return 0;
    }

    if (traits.translatorAtStart)
        LoadTranslator(languageId);

    int exitCode = 0;
    {
        // The one device interface, handed to the window and through it to every part that
        // reaches the cameras.
        Quorvel window(ovInterface, MainWndSlot(),
                       parts.makeWindowStrategy ? parts.makeWindowStrategy(ovInterface) : nullptr, parts.videoPage);
        ovWriteStage("window built");
        if (window.lanuage == -1)
            window.lanuage = languageId.toInt(nullptr, 10);
        // Without a window manager X11 ignores the maximise request; starting from the work
        // area gives the same window either way.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            window.setGeometry(screen->availableGeometry());
        window.showMaximized();
        // Without a window manager the maximised window sits at (0, 0), which the geometry
        // events skip: lay the pages and toolbars out once here.
        window.PlaceToolBars();
        if (QMainWidget *pages = window.Pages()) {
            pages->ResizePages(window.geometry());
            if (pages->videoPage)
                pages->videoPage->GetVideoShow()->ShowWaitingFrame();
        }
        // QFont::Normal: Qt 6 reads a plain 50 as a thin weight.
        QApplication::setFont(QFont(QStringLiteral("Arial"), 10, QFont::Normal, false));
        // Crashes leave their scratch pictures behind; only this user's, only a dead owner's.
        // Looked for once the first picture shows: a full temporary folder holds nothing up.
        const FirstPictureWork abandoned(window.Pages() && window.Pages()->videoPage
                                             ? window.Pages()->videoPage->GetVideoShow()
                                             : nullptr,
                                         FirstPictureWork::kBound, [] { TempFolder::RemoveAbandoned(QDir::tempPath()); });
        // Recordings a crash left without their length are mended while the program runs.
        ovWriteStage("window shown");
        RecordingRepairer repairs;
        // Losing the X server ends the process by exit(1) from inside the event loop.
        const AbruptExitGuard displayLoss([&window, &repairs] {
            ovWriteInfo(1, "%s", "the display went away; finishing the recordings");
            repairs.Stop();
            window.FinishWithoutDisplay();
            // exit() runs the static destructors next: no decode may still be using them.
            PictureLoader::stopAll();
            PictureLoader::waitForAll(kDecodeEndWait);
        });
        exitCode = app.exec();
    }
    // The window has saved the settings and is gone; nothing may reach it any more.
    mainWnd.store(nullptr);
    // A picture still being decoded for a view that is gone is asked to stop, and stops at its
    // next row or piece of the file; the short wait lets it end before the program's own end
    // takes down what it uses.
    PictureLoader::stopAll();
    if (!PictureLoader::waitForAll(kDecodeEndWait))
        ovWriteInfo(1, "%d picture decodes still running at the end", PictureLoader::runningEverywhere());
    return exitCode;
}

#include "LumaroMain.h"

#include "LangPackage.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QMainWidget.h"
#include "Quorvel.h"
#include "SingleInstance.h"
#include "StartupLanguage.h"
#include "SystemLanguage.h"
#include "TempFolder.h"
#include "TerminationSignals.h"
#include "UiServices.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QScreen>

namespace {
std::atomic<Quorvel *> mainWnd{nullptr};
}

Quorvel *GetMainWnd()
{
    return mainWnd.load();
}

std::atomic<Quorvel *> *MainWndSlot()
{
    return &mainWnd;
}

void InitImageAllocationLimit()
{
    QImageReader::setAllocationLimit(kImageAllocationLimitMb);
}

int LumaroMain(int argc, char **argv, const BuildTraits &traits, const ProgramParts &parts)
{
    BuildTraits::setCurrent(traits);
    QApplication app(argc, argv);
    InitImageAllocationLimit();
    const QString icon =
        traits.appIcon.startsWith(QLatin1Char(':')) ? traits.appIcon : ProgramPaths::ProgramFile(traits.appIcon);
    if (QFileInfo::exists(icon))
        QApplication::setWindowIcon(QIcon(icon));
    QApplication::setQuitOnLastWindowClosed(false);

    // Ctrl+C and SIGTERM take the close box's way out, so the settings are written.
    TerminationSignals termination([] {
        if (Quorvel *w = GetMainWnd())
            w->close();
        else
            QCoreApplication::quit();
    });

    SingleInstance instance(QStringLiteral("Lumaro.exe"));
    if (!instance.tryAcquire())
        return 0;
    TempFolder::Path();
    ProgramPaths::DataFolder();

    const QString languageId =
        StartupLanguageId(ProgramPaths::IniFilePath(), SystemLanguage::GetSystemDefaultLangID());
    LoadLanguage(languageId);

    OvInterface ovInterface(parts.makeLink());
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
        Quorvel window(MainWndSlot(), nullptr, Qt::WindowFlags());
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
        if (window.mainWidget)
            window.mainWidget->ResizePages(window.geometry());
        // QFont::Normal: Qt 6 reads a plain 50 as a thin weight.
        QApplication::setFont(QFont(QStringLiteral("Arial"), 10, QFont::Normal, false));
        exitCode = app.exec();
    }
    // The window has saved the settings and is gone; nothing may reach it any more.
    mainWnd.store(nullptr);
    return exitCode;
}

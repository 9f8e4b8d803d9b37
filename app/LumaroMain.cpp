#include "LumaroMain.h"

#include "LangPackage.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QMainWidget.h"
#include "Quorvel.h"
#include "SingleInstance.h"
#include "SystemLanguage.h"
#include "TempFolder.h"
#include "TerminationSignals.h"
#include "UiServices.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QScreen>
#include <QSettings>
#include <QTranslator>

namespace {
std::atomic<Quorvel *> mainWnd{nullptr};

struct LangIdRow
{
    quint16 langId;
    const char *id;
};

constexpr LangIdRow languageRows[] = {
    {0x0804, "0"},  {0x0409, "1"},  {0x040C, "3"},  {0x0407, "4"},  {0x0408, "5"},  {0x0411, "8"},
    {0x0412, "9"},  {0x0415, "11"}, {0x0816, "12"}, {0x0419, "13"}, {0x040A, "14"}, {0x0401, "-1"},
};

// Boxes stacked over one another at once; a bound, so a box that will not close cannot spin.
constexpr int kMaxModalBoxes = 8;
}

Quorvel *GetMainWnd()
{
    return mainWnd.load();
}

std::atomic<Quorvel *> *MainWndSlot()
{
    return &mainWnd;
}

QString LanguageIdForLangId(quint16 langId)
{
    for (const LangIdRow &row : languageRows)
        if (row.langId == langId)
            return QString::fromLatin1(row.id);
    return QStringLiteral("1");
}

QString StartupLanguageId(const QString &iniPath, quint16 systemLangId)
{
    QString id;
    bool fromFile = false;
    if (QFileInfo::exists(iniPath)) {
        QSettings settings(iniPath, QSettings::IniFormat);
        // A malformed file counts as missing, as for the settings record.
        if (settings.status() == QSettings::NoError) {
            id = settings.value(QStringLiteral("/system/lanuage")).toString();
            fromFile = true;
        }
    }
    if (!fromFile || id == QLatin1String("-1"))
        id = LanguageIdForLangId(systemLangId);
    return id;
}

void InitImageAllocationLimit()
{
    QImageReader::setAllocationLimit(kImageAllocationLimitMb);
}

void LoadTranslator(const QString &languageId)
{
    static QTranslator translator;
    // An empty name leaves the translator empty, so a switch away from Chinese undoes it.
    [[maybe_unused]] const bool loaded = translator.load(
        languageId == QLatin1String("0") ? QStringLiteral(":/res/img/resource/static/qt_zh_CN.qm") : QString());
    QCoreApplication::installTranslator(&translator);
}

int LumaroMain(int argc, char **argv, const BuildTraits &traits)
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

    const QString languageId =
        StartupLanguageId(ProgramPaths::IniReadPath(), SystemLanguage::GetSystemDefaultLangID());
    LoadLanguage(languageId);

    OvInterface ovInterface;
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

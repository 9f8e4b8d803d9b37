#pragma once

#include "zelcor.h"

#include <QFileInfo>
#include <QLibrary>
#include <QString>

// The thumbnail library opened by absolute path with its exports bound by name: the one
// way in for the directory page, the tests and the benchmarks. A relative path is refused,
// so the loader never searches the current directory or the library paths. The page asks
// for QLibrary::PreventUnloadHint; the tests leave it out to see the library go.
class ZelcorLibrary
{
public:
    explicit ZelcorLibrary(const QString &absolutePath, QLibrary::LoadHints hints = {})
    {
        const QFileInfo file(absolutePath);
        if (file.isRelative() || !file.isFile()) {
            m_error = QStringLiteral("no thumbnail library at ") + absolutePath;
            return;
        }
        m_library.setFileName(absolutePath);
        m_library.setLoadHints(hints | QLibrary::ResolveAllSymbolsHint);
        if (!m_library.load()) {
            m_error = m_library.errorString();
            return;
        }
        bind(createThumbnail, "zqcCreateThumbnail");
        bind(initLib, "zqcInitLib");
        bind(setDbClick, "zqcSetDbClick");
        bind(setLclk, "zqcSetLclk");
        bind(setUpdate, "zqcSetUpdate");
        bind(setEdit, "zqcSetEdit");
        bind(setOcr, "zqcSetOcr");
        bind(reSizes, "zqcReSizes");
        bind(setLanguage, "zqcSetLanguage");
        bind(rclk, "zqcRclk");
        bind(stopAddimage, "zqcStopAddimage");
        bind(removeAll, "zqcRemoveAll");
        bind(restartThread, "zqcRestartThread");
        bind(addImages, "zqcAddImages");
    }
    ~ZelcorLibrary() { unload(); }
    ZelcorLibrary(const ZelcorLibrary &) = delete;
    ZelcorLibrary &operator=(const ZelcorLibrary &) = delete;

    // Loaded with every export found.
    bool isComplete() const { return m_library.isLoaded() && m_error.isEmpty(); }
    bool isLoaded() const { return m_library.isLoaded(); }
    QString errorString() const { return m_error; }
    QString path() const { return m_library.fileName(); }

    // True when the library left the process (never with PreventUnloadHint). The bound
    // functions are cleared either way.
    bool unload()
    {
        createThumbnail = nullptr;
        initLib = nullptr;
        setDbClick = nullptr;
        setLclk = nullptr;
        setUpdate = nullptr;
        setEdit = nullptr;
        setOcr = nullptr;
        reSizes = nullptr;
        setLanguage = nullptr;
        rclk = nullptr;
        stopAddimage = nullptr;
        removeAll = nullptr;
        restartThread = nullptr;
        addImages = nullptr;
        return m_library.isLoaded() && m_library.unload();
    }

    // Null when missing.
    decltype(&zqcCreateThumbnail) createThumbnail = nullptr;
    decltype(&zqcInitLib) initLib = nullptr;
    decltype(&zqcSetDbClick) setDbClick = nullptr;
    decltype(&zqcSetLclk) setLclk = nullptr;
    decltype(&zqcSetUpdate) setUpdate = nullptr;
    decltype(&zqcSetEdit) setEdit = nullptr;
    decltype(&zqcSetOcr) setOcr = nullptr;
    decltype(&zqcReSizes) reSizes = nullptr;
    decltype(&zqcSetLanguage) setLanguage = nullptr;
    decltype(&zqcRclk) rclk = nullptr;
    decltype(&zqcStopAddimage) stopAddimage = nullptr;
    decltype(&zqcRemoveAll) removeAll = nullptr;
    decltype(&zqcRestartThread) restartThread = nullptr;
    decltype(&zqcAddImages) addImages = nullptr;

private:
    template <typename F>
    void bind(F &fn, const char *name)
    {
        fn = reinterpret_cast<F>(m_library.resolve(name));
        if (!fn && m_error.isEmpty())
            m_error = QStringLiteral("missing export ") + QLatin1String(name);
    }

    QLibrary m_library;
    QString m_error;
};

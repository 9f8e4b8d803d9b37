#pragma once
// The comparison page on its own over a fake main window, on a forced 1024 x 768 screen.
#include "BuildTraits.h"
#include "CompareHost.h"
#include "EventWait.h"
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "FrameRouter.h"
#include "QConstrastSigToolbar.h"
#include "QConstrastSigWidget.h"
#include "QVideoShowWidget.h"
#include "QVisualizer.h"
#include "ScreenMetrics.h"
#include "ViewType.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

class FakeCompareHost : public CompareHost
{
public:
    explicit FakeCompareHost(QString folder)
        : m_folder(std::move(folder))
    {
    }
    std::atomic<ViewType> viewType{ViewType::Comparison};
    bool bindByPosition = false;
    // The frame router the page publishes its panes to, with the shell's page state.
    std::atomic<bool> pagesReady{true};
    std::atomic<bool> exiting{false};
    FrameValues values;
    FrameRouter router{FrameRouter::Shell{pagesReady, exiting, viewType, values}};
    PaneBinding &binding = router.Binding();
    QImage captureImage; // what a capture writes; null: the capture fails at once
    QList<int> captureAngles;
    int zoomViewerCalls = 0;
    int desktopScanCalls = 0;
    QRect mainGeometry{100, 100, 600, 400};

    ViewType CurViewType() const override { return viewType.load(); }
    QString MainCameraName() const override { return {}; }
    int MainCameraPanes() const override { return 0; }
    void SetMainCameraPanes(int) override {}
    QString AssistWindowModelId() const override { return {}; }
    bool AssistWindowOpened() const override { return false; }
    const QList<QCamaraDevice *> *DeviceList() const override { return nullptr; }
    void CaptureToFile(const QString &path, int angle) override
    {
        captureAngles << angle;
        if (!captureImage.isNull())
            captureImage.save(path);
    }
    float ViewAngle() const override { return 90; }
    QString NewSaveFileName() override { return QDir(m_folder).filePath(QStringLiteral("shot%1.png").arg(++m_shots)); }
    QString PictureFolder() const override { return m_folder; }
    QString SaveFolder() const override { return m_folder; }
    QRect MainGeometry() const override { return mainGeometry; }
    int GetCurToolType() const override { return 0; }
    void SetCurToolType(int) override {}
    int GetToolMarkType(int) const override { return 0; }
    int GetToolPenWidth(int) const override { return 1; }
    void SlotDesktopScan() override { ++desktopScanCalls; }
    void OpenZoomViewer() override { ++zoomViewerCalls; }
    void KeepToolbarsOnTop() override {}
    bool IsPortraitCamera() const override { return false; }
    void HideVideoPagePopups() override {}
    void OpenInDirectoryPage(const QString &, const QString &) override {}
    PaneBinding *CameraBinding() override { return bindByPosition ? &binding : nullptr; }
    FrameRouter *Router() override { return &router; }

private:
    QString m_folder;
    int m_shots = 0;
};

class CompareFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
        // The boxes are told apart by their texts.
        SetLangPackagePathForTest(qEnvironmentVariable("LUMARO_SOURCE_DIR") + QStringLiteral("/res/lang/lang.xml"));
        ASSERT_TRUE(LoadLanguage(QStringLiteral("1")));
    }
    void TearDown() override
    {
        page.reset();
        host.reset();
        UnforceScreenMetrics();
        SetLangPackagePathForTest(QString());
        ResetLanguagesForTest();
    }
    // The page of the program whose traits are current.
    void Open(bool bindByPosition = false)
    {
        page.reset(); // it reaches its host until it goes
        host = std::make_unique<FakeCompareHost>(pictureFolder.isEmpty() ? dir.path() : pictureFolder);
        host->bindByPosition = bindByPosition;
        page = std::make_unique<QVisualizer>(nullptr, host.get());
        page->resize(1024, 768);
        page->show();
        waitFor([] { return false; }, 20);
    }
    QConstrastSigWidget *pane(int i) { return page->Panes()[i]; }
    // Waits until no pane is still decoding a picture it was given.
    void settlePanes()
    {
        EXPECT_TRUE(waitFor([this] {
            for (QConstrastSigWidget *p : page->Panes())
                if (p->IsLoading())
                    return false;
            return true;
        })) << "a pane's picture did not arrive";
    }
    QVideoShowWidget *view(int i) { return pane(i)->GetVideoShow(); }
    QString picture(const QString &name, QColor colour = Qt::blue, QSize size = QSize(320, 240))
    {
        QImage image(size, QImage::Format_RGB888);
        image.fill(colour);
        const QString path = QDir(dir.path()).filePath(name);
        image.save(path);
        return path;
    }
    size_t boxesSaying(const char *textId) const
    {
        size_t n = 0;
        for (const auto &c : ui.callsOf(FakeUiServices::Kind::Message))
            n += c.text == GetLangString(QLatin1String(textId));
        return n;
    }

    QTemporaryDir dir;
    // Where the page's host saves pictures; empty: dir.
    QString pictureFolder;
    FakeUiServices ui;
    std::unique_ptr<FakeCompareHost> host;
    std::unique_ptr<QVisualizer> page;
};

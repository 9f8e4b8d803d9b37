#pragma once
// The comparison page in a shown main window on a forced 1024 x 768 screen, with the
// UI services answered by a fake.
#include "EventWait.h"
#include "FakeUiServices.h"
#include "MainWindowFixture.h"
#include "QConstrastSigToolbar.h"
#include "QNavigationWidget.h"
#include "QConstrastSigWidget.h"
#include "QVideoShowWidget.h"
#include "QVisualizer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <functional>

inline bool waitUntil(const std::function<bool()> &done, int ms = 30000) { return waitFor(done, ms); }

inline void pumpEvents(int ms = 50)
{
    waitUntil([] { return false; }, ms);
}

class ComparisonFixture : public MainWindowFixture
{
protected:
    // shown: the main window on screen. Painting it (and the wheel) starts Qt's own
    // raster worker threads, which the thread checker cannot follow: the thread tests
    // leave both hidden.
    void Open(bool shown = true)
    {
        Make();
        window->resize(1024, 768);
        if (shown)
            window->show();
        window->switchToPresent();
        page()->resize(1024, 768);
        if (!shown) {
            // The page switch shows the main window: hidden again.
            window->hide();
            if (window->Wheel())
                window->Wheel()->hide();
        }
        pumpEvents();
    }
    QVisualizer *page() { return window->Pages()->presentPage; }
    QConstrastSigWidget *pane(int i) { return page()->Panes()[i]; }
    // Waits until no pane is still decoding a picture it was given.
    void settlePanes()
    {
        EXPECT_TRUE(waitFor([this] {
            for (QConstrastSigWidget *p : page()->Panes())
                if (p->IsLoading())
                    return false;
            return true;
        })) << "a pane's picture did not arrive";
    }
    QVideoShowWidget *view(int i) { return pane(i)->GetVideoShow(); }
    // A picture file in the program folder.
    QString picture(const QString &name, QColor colour = Qt::blue, QSize size = QSize(320, 240))
    {
        QImage image(size, QImage::Format_RGB888);
        image.fill(colour);
        const QString path = program.filePath(name);
        image.save(path);
        return path;
    }
    // Loads a picture and lets the view fit it.
    void show(int i, const QString &path)
    {
        pane(i)->LoadPicture(path);
        ASSERT_TRUE(waitUntil([&] { return !pane(i)->IsLoading() && view(i)->IsLaidOut(); }));
    }
    std::vector<FakeUiServices::Call> messagesWith(const QString &text) const
    {
        std::vector<FakeUiServices::Call> out;
        for (const auto &c : ui.callsOf(FakeUiServices::Kind::Message))
            if (c.text == text || c.title == text)
                out.push_back(c);
        return out;
    }

    FakeUiServices ui;
};

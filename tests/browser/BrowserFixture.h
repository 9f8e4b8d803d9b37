#pragma once

#include "EventWait.h"
#include "Quadrants.h"
#include "FakeBrowserHost.h"
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "LocalFileName.h"
#include "ProgramPaths.h"
#include "QFullSrcnImageView.h"
#include "QImageWidget.h"
#include "ScreenMetrics.h"
#include "StillImageEditor.h"
#include "qimagePrintWidget.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

// A window of 1024 x 768 in place of the main window, a host with its work folder in a
// temporary folder, the still-image editor, fake UI services and a viewer of 1024 x 768.
class BrowserFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid() && files.isValid());
        ProgramPaths::SetProgramFolderOverride(program.path());
        ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
        // The full language package, so every message is told apart by its text.
        ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(qgetenv("LUMARO_SOURCE_DIR")) + QStringLiteral("/res/lang/lang.xml"),
                                program.filePath(QStringLiteral("lang.xml"))));
        ASSERT_TRUE(LoadLanguage(QStringLiteral("1")));
        window = std::make_unique<QWidget>();
        host = std::make_unique<FakeBrowserHost>(window.get());
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        window->resize(1024, 768);
        host->workFolder = files.filePath(QStringLiteral("work"));
        viewer = new QFullSrcnImageView(window.get(), editor, *host);
    }

    void TearDown() override
    {
        delete viewer;
        window.reset();
        host.reset();
        ProgramPaths::SetProgramFolderOverride(QString());
        ProgramPaths::SetConfigFolderOverride(QString());
    }

    QString save(const QString &name, const QImage &image)
    {
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path)) << qPrintable(path);
        return path;
    }

    // A PNG file under a name given as the file system's bytes (not valid UTF-8, say); its path as
    // the programs pass it.
    QString saveUnder(const QByteArray &name, const QImage &image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "PNG"));
        const QByteArray path = QFile::encodeName(files.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
            ::close(fd);
        }
        return LocalFileName::decode(path);
    }

    // Waits, running the events, until w has the picture it is decoding.
    template <class W>
    static bool settle(W &w)
    {
        const bool settled = waitFor([&] { return !w.isLoading(); }, 20000);
        EXPECT_TRUE(settled) << "the picture did not arrive";
        return settled;
    }
    // A press on the viewer's panel and what it asked for made: the first edit of a picture
    // waits for the editor's image, read off the GUI thread.
    void act(void (QFullSrcnImageView::*slot)())
    {
        (viewer->*slot)();
        settle(*viewer);
    }
    // The viewer shows path once it is decoded.
    void open(const QString &path)
    {
        viewer->setImage(path);
        settle(*viewer);
    }
    // The preview's look once its picture is there: its first paint asks for it.
    static QImage shown(QImageWidget &pane)
    {
        pane.grab();
        settle(pane);
        return pane.grab().toImage();
    }
    static void loadZoom(qimagePrintWidget &zoom, const QString &path)
    {
        zoom.loadImage(path);
        settle(zoom);
    }

    QString textOf(const char *id) { return GetLangString(QString::fromLatin1(id)); }

    // The texts of the message boxes shown so far.
    QStringList messages() const
    {
        QStringList out;
        for (const auto &c : ui.callsOf(FakeUiServices::Kind::Message))
            out << c.text;
        return out;
    }

    static void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    // A drag from a to b in steps of at most 10 pixels.
    static void drag(QWidget *w, QPoint a, QPoint b)
    {
        mouse(w, QEvent::MouseButtonPress, a);
        const int steps = qMax(1, qMax(qAbs(b.x() - a.x()), qAbs(b.y() - a.y())) / 10);
        for (int i = 1; i <= steps; ++i)
            mouse(w, QEvent::MouseMove, a + (b - a) * i / steps);
        mouse(w, QEvent::MouseButtonRelease, b);
    }

    QTemporaryDir program;
    QTemporaryDir files;
    FakeUiServices ui;
    StillImageEditor editor;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<FakeBrowserHost> host;
    QFullSrcnImageView *viewer = nullptr;
};


/*
 * Ties one camera session to a Qt window: a child widget's native window goes to the library as
 * the drawing area, and session messages come back through a descriptor watched by the event loop.
 * A handle_ of 0 or more marks a session not yet known to have ended. Stopping runs on a worker
 * thread while the GUI thread goes on pumping. Closing therefore takes two rounds: the first
 * request starts the stop and is refused, and a later one, sent after the end message or a
 * timeout, is accepted.
 */
#include "vistreldemowindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

VistrelDemoWindow::VistrelDemoWindow(Camera camera, QWidget* parent) : QWidget(parent), camera_(std::move(camera))
{
    // The title shows the address form again: port 0 appears as 554 and channel 2 as stream3.
    setWindowTitle(QStringLiteral("Vistrel demo - rtsp://%1:%2/stream%3")
                       .arg(camera_.host)
                       .arg(camera_.port ? camera_.port : 554)
                       .arg(camera_.channel + 1));
    auto* layout = new QVBoxLayout(this);
    video_ = new QWidget(this);
    // The library draws into this window itself; Qt must not paint over it.
    video_->setAttribute(Qt::WA_NativeWindow);
    video_->setAttribute(Qt::WA_NoSystemBackground);
    video_->setAttribute(Qt::WA_OpaquePaintEvent);
    video_->setUpdatesEnabled(false);
    video_->setMinimumSize(320, 240);
    layout->addWidget(video_, 1);
    statusList_ = new QListWidget(this);
    statusList_->setMaximumHeight(120);
    layout->addWidget(statusList_);
    stopButton_ = new QPushButton(tr("Stop"), this);
    layout->addWidget(stopButton_);
    connect(stopButton_, &QPushButton::clicked, this, &VistrelDemoWindow::Stop);
    resize(660, 560);

    // Messages from session threads wait in this thread's queue until pumped here.
    notifier_ = new QSocketNotifier(VistrelHost_MessageFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [] { VistrelHost_PumpMessages(); });
}

VistrelDemoWindow::~VistrelDemoWindow()
{
    // Destroying a joinable std::thread would terminate the program. Joining first also means the
    // stop call has returned before the host window goes.
    if (stopThread_.joinable())
        stopThread_.join();
    if (hwnd_)
        VistrelHost_DestroyWindow(hwnd_);
}

void VistrelDemoWindow::Start()
{
    // Only under xcb is winId() an X11 window; on other platforms 0 is passed instead.
    const unsigned long x11Window =
        QGuiApplication::platformName() == QLatin1String("xcb") ? static_cast<unsigned long>(video_->winId()) : 0;
    hwnd_ = VistrelHost_CreateWindow(x11Window, video_->width(), video_->height(), &VistrelDemoWindow::WindowProc, this);
    if (!hwnd_) {
        AddLine(tr("Could not register the video window."));
        return;
    }
    const QByteArray host = camera_.host.toUtf8();
    const QByteArray user = camera_.user.toUtf8();
    QByteArray password = camera_.password.toUtf8();
    handle_ = SDK_RealPlay(host.constData(), camera_.port, user.isEmpty() ? nullptr : user.constData(),
                           password.constData(), camera_.channel, hwnd_, camera_.useTcp ? 1 : 0);
    // Overwrites the password held here once the call has returned. camera_.password keeps its
    // length but holds only NULs, so Start cannot be used twice.
    password.fill('\0');
    camera_.password.fill(QChar(0));
    if (handle_ < 0) {
        AddLine(tr("Could not start the live view (bad address?)."));
        stopButton_->setEnabled(false);
        return;
    }
    AddLine(tr("Session %1: connecting over %2...").arg(handle_).arg(camera_.useTcp ? "TCP" : "UDP"));
}

intptr_t VistrelDemoWindow::WindowProc(HWND, unsigned int msg, uintptr_t wParam, intptr_t lParam, void* user)
{
    // Runs on the GUI thread: pumped through the notifier.
    auto* self = static_cast<VistrelDemoWindow*>(user);
    if (msg == VISTREL_MSG_STATUS)
        self->OnStatus(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

void VistrelDemoWindow::OnStatus(int handle, int status)
{
    switch (status) {
    case VISTREL_STATUS_FIRST_PICTURE:
        AddLine(tr("Session %1: status 102, first picture decoded").arg(handle));
        break;
    case VISTREL_STATUS_ENDED:
        AddLine(tr("Session %1: status 105, session ended").arg(handle));
        // Must be cleared before the delayed close(), as closeEvent accepts only when no session
        // is left.
        handle_ = -1;
        stopButton_->setEnabled(false);
        if (closeRequested_)
            QTimer::singleShot(300, this, &QWidget::close);
        break;
    default:
        AddLine(tr("Session %1: status %2").arg(handle).arg(status));
    }
}

void VistrelDemoWindow::Stop()
{
    // Also true after an earlier Stop, since the thread is joined only in the destructor.
    // Assigning to a joinable thread would terminate the program.
    if (handle_ < 0 || stopThread_.joinable())
        return;
    stopButton_->setEnabled(false);
    AddLine(tr("Stopping..."));
    // Stopped off the GUI thread, which keeps pumping so that 105 arrives at once.
    stopThread_ = std::thread([handle = handle_] { SDK_StopRealPlay(handle); });
}

void VistrelDemoWindow::closeEvent(QCloseEvent* event)
{
    if (handle_ < 0) {
        event->accept();
        return;
    }
    // If Stop was clicked before, the call below does nothing, and this flag alone makes the end
    // message close the window.
    closeRequested_ = true;
    Stop();
    // Closes even if the session never reports its end.
    QTimer::singleShot(4000, this, [this] {
        handle_ = -1;
        close();
    });
    event->ignore();
}

void VistrelDemoWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes before Start find no host window; Start passes the current size itself.
    if (hwnd_)
        VistrelHost_SetWindowSize(hwnd_, video_->width(), video_->height());
}

void VistrelDemoWindow::AddLine(const QString& text)
{
    statusList_->addItem(text);
    statusList_->scrollToBottom();
    std::printf("%s\n", text.toUtf8().constData());
    // Piped output is block-buffered, so without the flush lines would show up late.
    std::fflush(stdout);
}

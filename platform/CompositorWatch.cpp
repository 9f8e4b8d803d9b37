/*
 * Keeps the last known answer and corrects it when the display reports a change. The constructor
 * asks once and installs the event filter; a selection notice passing through it queues Recheck(),
 * which emits Changed only if the answer differs. Without a notice code no filter is installed,
 * and only a direct call of Recheck() updates the answer.
 */
#include "CompositorWatch.h"

#include "Compositor.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
// XFixes' first event is its selection notice.
int XFixesSelectionNotice()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return 0;
    const char name[] = "XFIXES";
    xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return 0;
    // The server assigns extension event codes, so the code has to be asked for. No X event has
    // code 0, which leaves it free to mean none.
    const int code = reply->present ? reply->first_event : 0;
    std::free(reply);
    return code;
}
} // namespace

CompositorWatch::CompositorWatch(QObject *parent)
    : QObject(parent), m_running(Compositor::IsRunning()), m_selectionNotice(XFixesSelectionNotice())
{
    if (m_selectionNotice && QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

CompositorWatch::~CompositorWatch()
{
    // The application object may already be gone when this is destroyed.
    if (m_selectionNotice && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositorWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    // The type's top bit only marks an event sent by another client, so it is masked off below.
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The toolkit's own notices of the selection (also of the clipboard's, which are as rare):
    // the display is asked once they have been handled.
    if ((event->response_type & 0x7f) == m_selectionNotice && !m_recheckPending) {
        // Several notices in a row lead to one recheck.
        m_recheckPending = true;
        QMetaObject::invokeMethod(this, &CompositorWatch::Recheck, Qt::QueuedConnection);
    }
    // False passes the event on, so the toolkit still handles it.
    return false;
}

void CompositorWatch::Recheck()
{
    m_recheckPending = false;
    const bool running = Compositor::IsRunning();
    if (running == m_running)
        return;
    // Stored before the signal, so that a slot calling Running() sees the new answer.
    m_running = running;
    emit Changed(running);
}

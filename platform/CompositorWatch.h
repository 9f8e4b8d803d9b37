// Tells when a compositing manager comes to the desktop or leaves it while the program runs.
// On X11 the toolkit follows the owner of the screen's _NET_WM_CM_Sn selection through XFixes
// selection notices; this watch looks at those notices as they pass (nothing is polled) and
// asks the display again only when one comes.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// Threads: GUI thread only.
class CompositorWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit CompositorWatch(QObject *parent = nullptr);
    ~CompositorWatch() override;

    bool Running() const { return m_running; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

public slots:
    // Asks the display (Compositor::IsRunning) and tells a change.
    void Recheck();

signals:
    void Changed(bool running);

private:
    bool m_running;
    // The event code of an XFixes selection notice on this display; 0 where there is none.
    int m_selectionNotice = 0;
    bool m_recheckPending = false;
};

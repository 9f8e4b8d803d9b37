#pragma once

#include <QBasicTimer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <chrono>

// A toast that hides itself two seconds after it was last shown, or, where the program's
// notice keeps one rhythm from its construction, at each tick of it.
class QAutoCloseMsgBox : public QWidget
{
    Q_OBJECT
public:
    // interval: the countdown (tests shorten it).
    QAutoCloseMsgBox(QWidget *owner, QString text, std::chrono::milliseconds interval = std::chrono::milliseconds(kShowMs));
    ~QAutoCloseMsgBox() override;

    void setText(QString text);
    QString text() const { return m_text; }
    void setVisible(bool visible) override;
    bool IsTimerActive() const { return m_timer.isActive(); }

    static constexpr int kShowMs = 2000;

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Measure();

    QString m_text;
    QSize m_textSize;
    QRect m_wndRect;
    QWidget *m_owner; // null where a new text centres on the desktop
    int m_intervalMs;
    bool m_fromConstruction;
    // One timer for the box: every show restarts it and hiding stops it, so
    // an earlier show can never cut a later one short; or one that runs from construction.
    QBasicTimer m_timer;
};

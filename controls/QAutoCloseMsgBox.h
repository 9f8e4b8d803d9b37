#pragma once

#include <QBasicTimer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// A toast that hides itself two seconds after it was last shown.
class QAutoCloseMsgBox : public QWidget
{
    Q_OBJECT
public:
    QAutoCloseMsgBox(QWidget *owner, QString text);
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
    QWidget *m_owner;
    // One timer for the box: every show restarts it and hiding stops it, so
    // an earlier show can never cut a later one short.
    QBasicTimer m_timer;
};

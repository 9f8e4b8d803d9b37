#pragma once

#include <QString>
#include <QWidget>

class QTimer;

// A small translucent text window (the live view's zoom tip); with a parent, a child
// widget over it.
class QMsgWnd : public QWidget
{
    Q_OBJECT
public:
    explicit QMsgWnd(QWidget *parent);
    ~QMsgWnd() override;

    void setText(QString text);
    QString Text() const { return m_text; }
    // Stands in the middle of the view's part of its window and monitor, clear of the floating
    // toolbars.
    void Place();
    void resizeWnd(int width, int height);
    // Hides the window after ms, and every ms after that while shown.
    void RestartTimer(int ms);
    bool IsTimerActive() const;

public slots:
    void timeOutFunc();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QTimer *m_timer; // child of the window
};

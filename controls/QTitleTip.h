#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QWidget>

class QTimer;

// Balloon tooltip of the windowless buttons: a frameless child of the
// toolbar that points at the hovered button and hides itself shortly after
// the cursor has left it. A toolbar too low for a balloon above its buttons
// gives the tip a window of its own: it is then placed beyond the toolbar. Either
// form stays in its window's part of the monitor, leaves it neither at the top nor at
// the right, and keeps clear of the program's floating toolbars.
class QTitleTip : public QWidget
{
    Q_OBJECT
public:
    explicit QTitleTip(QWidget *parent);
    ~QTitleTip() override;

    void ShowTip(QRect buttonRect, QPoint pos, QString text, int pointerWidth, int pointerHeight);
    bool HideTip();
    void SetFixedDirection(bool fixed) { m_fixedDirection = fixed; }
    bool IsFixedDirection() const { return m_fixedDirection; }
    void SetDirection(int side) { m_fixedSide = side; }
    void SetFontSize(float points);
    void SetOwnWindow(bool on);

    int GetSide() const { return m_side; }
    // In the owner's coordinates, in both forms.
    QRect GetBalloonRect() const { return m_balloonRect; }
    QRect GetButtonRect() const { return m_buttonRect; }
    QString GetText() const { return m_text; }

public slots:
    void timerDone();

signals:
    // The tip hid because the pointer is off its button: the owner drops the button's hover
    // look, which would otherwise ask for the balloon again at its next paint.
    void ButtonLeft();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPainterPath BalloonPath() const;
    // Hides the tip for good: the pointer is off the button.
    void LeaveButton();

    QWidget *m_owner;
    QRect m_buttonRect;
    QRect m_balloonRect;
    QString m_text;
    QFont m_font;
    QTimer *m_timer; // child of the tip
    int m_side = 0;
    int m_pointerWidth = 10;
    int m_pointerHeight = 20;
    bool m_fixedDirection = false;
    int m_fixedSide = 0;
    bool m_ownWindow = false;
    QPoint m_origin; // the owner's point at the tip's top-left corner
};

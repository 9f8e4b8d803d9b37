#pragma once

#include <QDialog>
#include <QPixmap>
#include <QRect>

#include <memory>

// The painted yes/no exit confirmation. It only reports the choice; the
// main window hides it.
class QExitTipWidget : public QDialog
{
    Q_OBJECT
public:
    explicit QExitTipWidget(QWidget *parent);
    ~QExitTipWidget() override;

    QRect GetYesRect() const { return m_yesRect; }
    QRect GetNoRect() const { return m_noRect; }

signals:
    void ReturenYesOrNo(int type);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The buttons' places, wide enough for their captions in the current language.
    void LayoutButtons();
    int HitTest(QPoint pt);

    QRect m_wndRect;
    QRect m_yesRect;
    QRect m_noRect;
    bool m_yesHover = false;
    bool m_noHover = false;
    int m_lastHit = -1;
    std::unique_ptr<QPixmap> m_normalPic;
    std::unique_ptr<QPixmap> m_overPic;
};

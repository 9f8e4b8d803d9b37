#pragma once
// The pane toolbar: three windowless buttons (scan to compare 301, open a picture 302,
// open a camera 303) in the middle of an empty comparison pane. A click hides the bar,
// then leaves as PostVBtCmd.
#include "QVirToolBar.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>

class QConstrastSigToolbar : public QWidget, public QVirToolBar
{
    Q_OBJECT
public:
    explicit QConstrastSigToolbar(QWidget *pane);
    ~QConstrastSigToolbar() override;

    // Run when the bar is shown: the floating toolbars stay above it.
    void SetKeepOnTop(std::function<void()> keep) { m_keepOnTop = std::move(keep); }
    QRect GetBarRect() const { return m_barRect; }
    bool IsPressed() const { return m_pressed; }

    void OnRepaint() override { update(); }
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    void OnBtTip(int uID, QString caption, QPoint pos, QRect rect) override;
    QPixmap *GetOverBkPic(int) override { return m_hoverPic.get(); }
    QPixmap *GetDownBkPic(int) override { return m_downPic.get(); }
    bool LoadXml(QString path) override;

signals:
    void PostVBtCmd(int uBtID);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QRect m_barRect;
    QWidget *m_pane;
    QPoint m_pressPoint;
    bool m_pressed = false;
    std::unique_ptr<QPixmap> m_hoverPic;
    std::unique_ptr<QPixmap> m_downPic;
    std::function<void()> m_keepOnTop;
};

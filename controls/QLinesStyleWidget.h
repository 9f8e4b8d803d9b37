#pragma once

#include "LineStyleType.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// Pop-up of five stacked rows choosing the line style of the current tool; a press on
// another row reports it.
class QLinesStyleWidget : public QWidget
{
    Q_OBJECT
public:
    // current gives the current tool's value when the panel shows; nullopt
    // without a current tool.
    explicit QLinesStyleWidget(std::function<std::optional<int>()> current, QWidget *parent = nullptr);
    ~QLinesStyleWidget() override;

    QRect GetItemRect(int item) const;
    int ItemAt(QPoint p) const;
    int GetCurItem() const { return m_curItem; }
    int GetHoverItem() const { return m_hoverItem; }

signals:
    void LineStyleChanged(LineStyleType style);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *) override {}
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::function<std::optional<int>()> m_current;
    QRect m_frameRect;
    std::array<QRect, 5> m_itemRects; // rows of the values in kValues order
    int m_curItem = 2;
    int m_hoverItem = 0;
    std::unique_ptr<QPixmap> m_itemsPic;
    std::unique_ptr<QPixmap> m_hoverPic;
    std::unique_ptr<QPixmap> m_downPic;
    std::unique_ptr<QPixmap> m_signPic;
};

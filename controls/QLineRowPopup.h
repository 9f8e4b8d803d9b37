#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// A square pop-up of five stacked rows over one picture of the choices: the row under
// the pointer is lit, the current row drawn down with a check sign, and a press on
// another row reports its value. The line style and line width pop-ups are two tables
// of this panel.
class QLineRowPopup : public QWidget
{
    Q_OBJECT
public:
    struct Rows
    {
        std::array<int, 5> values;  // in the order the rows are tested
        std::array<int, 5> topDown; // the value of each row, from the top
        double fifthRowTop;         // base-pixel top of the last row, before the margin
        QString picture;            // picture of the five choices
        int initialItem;            // current value until the first showing
        int defaultItem;            // current value when shown without a current tool
    };

    ~QLineRowPopup() override;

    QRect GetItemRect(int item) const;
    int ItemAt(QPoint p) const;
    int GetCurItem() const { return m_curItem; }
    int GetHoverItem() const { return m_hoverItem; }

protected:
    // current gives the current tool's value when the panel shows; nullopt without a
    // current tool.
    QLineRowPopup(const Rows &rows, std::function<std::optional<int>()> current, QWidget *parent);

    // Emits the panel's own signal for a newly chosen value.
    virtual void ReportChoice(int item) = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *) override {}
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::array<int, 5> m_values;
    int m_defaultItem;
    std::function<std::optional<int>()> m_current;
    QRect m_frameRect;
    std::array<QRect, 5> m_itemRects; // rows of the values in m_values order
    int m_curItem;
    int m_hoverItem = 0;
    std::unique_ptr<QPixmap> m_itemsPic;
    std::unique_ptr<QPixmap> m_hoverPic;
    std::unique_ptr<QPixmap> m_downPic;
    std::unique_ptr<QPixmap> m_signPic;
};

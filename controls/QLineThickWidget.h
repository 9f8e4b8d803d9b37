#pragma once

#include "QLineRowPopup.h"

// Pop-up choosing the line width of the current tool: 1, 3, 5, 10 and 20 from the top.
class QLineThickWidget : public QLineRowPopup
{
    Q_OBJECT
public:
    explicit QLineThickWidget(std::function<std::optional<int>()> current, QWidget *parent = nullptr);

signals:
    void LineWidthChanged(int width);

protected:
    void ReportChoice(int item) override { emit LineWidthChanged(item); }
};

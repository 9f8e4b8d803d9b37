#pragma once

#include "LineStyleType.h"
#include "QLineRowPopup.h"

// Pop-up choosing the line style of the current tool: arrow, straight, dashed, wave and
// curve rows from the top.
class QLinesStyleWidget : public QLineRowPopup
{
    Q_OBJECT
public:
    explicit QLinesStyleWidget(std::function<std::optional<int>()> current, QWidget *parent = nullptr);

signals:
    void LineStyleChanged(LineStyleType style);

protected:
    void ReportChoice(int item) override { emit LineStyleChanged(LineStyleType(item)); }
};

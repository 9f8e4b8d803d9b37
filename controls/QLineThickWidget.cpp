#include "QLineThickWidget.h"

namespace {
// No current width until the first showing.
const QLineRowPopup::Rows kWidthRows{
    {1, 3, 5, 10, 20}, {1, 3, 5, 10, 20}, 144, QStringLiteral("LineWidthDlg.png"), 0, 5,
};
}

QLineThickWidget::QLineThickWidget(std::function<std::optional<int>()> current, QWidget *parent)
    : QLineRowPopup(kWidthRows, std::move(current), parent)
{
}

#include "QLinesStyleWidget.h"

namespace {
// The fifth row sits two base pixels lower than the width panel's.
const QLineRowPopup::Rows kStyleRows{
    {LineCurve, LineStraight, LineDashed, LineArrow, LineWave},
    {LineArrow, LineStraight, LineDashed, LineWave, LineCurve},
    146,
    QStringLiteral("LineStyleDlg.png"),
    LineStraight,
    LineStraight,
};
}

QLinesStyleWidget::QLinesStyleWidget(std::function<std::optional<int>()> current, QWidget *parent)
    : QLineRowPopup(kStyleRows, std::move(current), parent)
{
}

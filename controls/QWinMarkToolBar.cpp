#include "QWinMarkToolBar.h"

QWinMarkToolBar::QWinMarkToolBar(QWidget *parent)
    : QWidget(parent)
{
}

void QWinMarkToolBar::OnBtState(int id)
{
    calls << QStringLiteral("OnBtState(%1)").arg(id);
}

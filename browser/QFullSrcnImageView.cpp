#include "QFullSrcnImageView.h"

#include "Quorvel.h"

namespace {
QPointer<QFullSrcnImageView> viewer;
}

QFullSrcnImageView::QFullSrcnImageView(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
}

QFullSrcnImageView *QFullSrcnImageView::instance()
{
    if (!viewer)
        viewer = new QFullSrcnImageView(GetMainWnd());
    return viewer;
}

bool QFullSrcnImageView::exists()
{
    return !viewer.isNull();
}

void QFullSrcnImageView::setImage(const QString &path)
{
    calls << QStringLiteral("setImage(%1)").arg(path);
}

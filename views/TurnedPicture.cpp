#include "TurnedPicture.h"

#include <QPainter>

namespace {

bool IsUnit(qreal v)
{
    return v == 0 || v == 1 || v == -1;
}

// The linear part of view when it turns by 90, 180 or 270 degrees and does nothing else.
bool QuarterTurn(const QTransform &view, QTransform *turn)
{
    if (!view.isAffine() || !IsUnit(view.m11()) || !IsUnit(view.m12()) || !IsUnit(view.m21())
        || !IsUnit(view.m22()))
        return false;
    *turn = QTransform(view.m11(), view.m12(), view.m21(), view.m22(), 0, 0);
    // A turn keeps the handedness (a mirror does not); no turn is left to the plain draw.
    return turn->determinant() == 1 && !turn->isIdentity();
}

} // namespace

bool TurnedPicture::Draw(QPainter *painter, const QTransform &view, const QRect &rect, const QImage &image)
{
    QTransform turn;
    if (image.isNull() || image.hasAlphaChannel() || rect.isEmpty() || !QuarterTurn(view, &turn)
        || qint64(rect.width()) * rect.height() > qint64(image.width()) * image.height())
        return false;
    const bool smooth = painter->renderHints().testFlag(QPainter::SmoothPixmapTransform);
    if (m_shown.isNull() || m_key != image.cacheKey() || m_rect.size() != rect.size() || m_turn != turn
        || m_smooth != smooth) {
        if (m_scaled.size() != rect.size())
            m_scaled = QImage(rect.size(), QImage::Format_RGB32);
        {
            QPainter scaler(&m_scaled);
            scaler.setCompositionMode(QPainter::CompositionMode_Source);
            scaler.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            scaler.drawImage(m_scaled.rect(), image);
        }
        // Exact quarter turns are a plain reordering of the pixels.
        m_shown = m_scaled.transformed(turn);
        m_key = image.cacheKey();
        m_turn = turn;
        m_smooth = smooth;
    }
    m_rect = rect;
    const QRectF target = view.mapRect(QRectF(rect));
    const QTransform saved = painter->transform();
    painter->resetTransform();
    painter->drawImage(QPoint(qRound(target.x()), qRound(target.y())), m_shown);
    painter->setTransform(saved);
    return true;
}

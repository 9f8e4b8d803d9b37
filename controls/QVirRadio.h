#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class IBtEvent;
class QPainter;

// A windowless option control: a circle, filled when checked, and a caption.
class QVirRadio
{
public:
    QVirRadio(IBtEvent *owner, QRect rect, int id, QString caption);

    void SetCaption(QString caption) { m_caption = caption; }
    bool MousePress(QPoint pt);
    void Draw(QPainter *painter);
    bool IsPressed() const { return m_pressed; }

private:
    int m_id;
    bool m_checked = false;
    QRect m_rect;
    bool m_pressed = false;
    QSize m_captionSize;
    QFont m_font;
    QString m_caption;
    IBtEvent *m_owner;
};

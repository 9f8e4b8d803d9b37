#pragma once

#include <QPixmap>
#include <QPoint>
#include <QFont>
#include <QRect>
#include <QString>

#include <memory>

class IBtEvent;
class QPainter;

// A push button without a window: the owner widget paints it with its own
// painter and forwards its mouse positions; the button answers through the
// owner's IBtEvent callbacks.
class QVirBtton
{
public:
    QVirBtton();
    virtual ~QVirBtton();
    QVirBtton(const QVirBtton &) = delete;
    QVirBtton &operator=(const QVirBtton &) = delete;

    virtual void Draw(QPainter *painter);
    virtual bool MousePress(QPoint pt);
    virtual bool MouseMove(QPoint pt);
    virtual bool MouseRelease(QPoint pt);
    // The caption style's font for a text in a button of that width.
    static QFont CaptionFont(const QString &text, int width);
    virtual bool Contains(QPoint pt);
    virtual void SetPicture(QString picN, QString picDn, QString picOver, QString picDis);

    bool Create(QString caption, QRect rect, int uID);
    void SetCaption(QString caption);
    QString GetCaption() const { return m_caption; }
    void SetEventHandler(IBtEvent *owner, bool set);
    void SetState(int state);
    int GetState() const { return m_state; }
    int GetID() const { return m_uID; }
    void SetEnable(bool on);
    bool IsEnabled() const { return m_enabled; }
    void SetVisible(bool on);
    bool IsVisible() const { return m_visible; }
    QRect GetRect() const { return m_rect; }
    void SetRect(QRect rect) { m_rect = rect; }

    QPixmap *GetNormalPixmap() const { return m_picN.get(); }
    // Takes ownership of pic; the previous normal picture is released.
    void SetNormalPixmap(QPixmap *pic);

private:
    void DrawCentred(QPainter *painter, const QPixmap &pic) const;
    void DrawState(QPainter *painter, const QPixmap *own, QPixmap *background, bool widen);

    QRect m_rect;
    QString m_caption = QStringLiteral("button");
    std::unique_ptr<QPixmap> m_picN;
    std::unique_ptr<QPixmap> m_picOver;
    std::unique_ptr<QPixmap> m_picDn;
    std::unique_ptr<QPixmap> m_picDis;
    int m_uID = 0;
    int m_state = 0;
    bool m_pressed = false;
    bool m_hover = false;
    bool m_visible = true;
    bool m_enabled = true;
    int m_index = 0;
    IBtEvent *m_owner = nullptr;
};

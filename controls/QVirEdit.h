#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class ITextEvent;
class QPainter;

// A one-line text box without a window; typing goes through a real line
// edit the owner lays over it, this box only shows the text and the focus.
class QVirEdit
{
public:
    QVirEdit(ITextEvent *owner, QRect rect, int id);

    void Draw(QPainter *painter);
    void SetText(QString text);
    QString GetText() const { return m_text; }
    // A masked box draws one bullet per character instead of its text.
    void SetMasked(bool on);
    bool IsMasked() const { return m_masked; }
    QString DisplayText() const;
    bool MousePress(QPoint pt);
    void ToggleCaret();
    void SetFont(QFont font) { m_font = font; }
    void SetCaret(bool on) { m_caret = on; }
    bool GetCaret() const { return m_caret; }
    bool IsFocused() const { return m_focused; }
    int GetId() const { return m_id; }
    QRect GetRect() const { return m_rect; }
    QSize GetTextSize() const { return m_textSize; }
    // The caret line right of the centred text, in owner coordinates.
    QLine CaretLine() const;

private:
    int m_id;
    bool m_caret = false;
    QRect m_rect;
    QString m_text;
    ITextEvent *m_owner;
    bool m_focused = false;
    bool m_masked = false;
    QSize m_textSize;
    QFont m_font;
};

#pragma once
// The small skinned panel with windowless text boxes and image buttons: the comparison
// page's pane-count dialog, the timed multi-snapshot pop-up and the viewer's split panel
// (digits only) and the Wi-Fi program's name and password panel are built on it. Typing goes through one hidden
// line edit laid over the box being edited (masked for a masked box).
#include "IBtEvent.h"
#include "ITextEvent.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;
class QPainter;
class QVirBtton;
class QVirEdit;

class NumberEntryPanel : public QWidget, public IBtEvent, public ITextEvent
{
    Q_OBJECT
public:
    ~NumberEntryPanel() override;

    // IBtEvent
    void OnRepaint() override { update(); }
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override { Command(uID); }
    // ITextEvent
    void OnTextChanged(int id, QString text) override { StoreText(id, text); }
    void OnTextFocus(int id) override { m_focusId = id; }
    void OnTextFocusUpdate(int id) override;

    QLineEdit *LineEdit() const { return m_lineEdit; }
    int FocusId() const { return m_focusId; }
    QVirEdit *Edit(int id) const;
    const QList<QVirBtton *> &Buttons() const { return m_buttons; }
    QVirBtton *Button(int uID) const;

public slots:
    void OnChangTextFun(QString strcg);

protected:
    // baseSize in pixels at scale 1; section: the position of the buttons' section under
    // the layout's root. The panel is centred in its parent.
    NumberEntryPanel(QWidget *parent, QSize baseSize, int section);
    NumberEntryPanel(QWidget *parent, QSize baseSize, int section, Qt::WindowFlags flags);

    // Adds box `id` at `box`, showing `text` (no change is reported).
    void AddTextBox(QRect box, int id, const QString &text);
    // A caption drawn left-aligned and vertically centred in rect.
    void AddCaption(QRect rect, const QString &textId);
    // Makes the panel `extra` pixels wider; the buttons at or right of x move with its right part.
    void Widen(int extra, int x);

    virtual void StoreText(int id, const QString &text) = 0;
    virtual void Command(int uID) = 0;
    // Whether typed text is taken; the default takes digits only and warns otherwise.
    virtual bool AcceptsText(const QString &text) const;
    // Drawn over the frame and the captions, under the boxes and the buttons.
    virtual void PaintStatus(QPainter &) {}

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void LoadButtons(int section);

    struct Caption
    {
        QRect rect;
        QString textId;
    };
    QList<QVirEdit *> m_edits;    // owned
    QList<QVirBtton *> m_buttons; // owned
    std::vector<Caption> m_captions;
    QRect m_panelRect;
    QLineEdit *m_lineEdit = nullptr; // child
    int m_focusId = -1;
};

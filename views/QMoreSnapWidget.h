#pragma once
// The pop-up that sets up a repeated timed snapshot: the interval in seconds and the number
// of pictures, typed through one hidden line edit laid over the windowless box being edited.
#include "IBtEvent.h"
#include "ITextEvent.h"
#include "MoreSnapPopup.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class ICommandSink;
class QLineEdit;
class QVirBtton;
class QVirEdit;

class QMoreSnapWidget : public QWidget, public IBtEvent, public ITextEvent, public MoreSnapPopup
{
    Q_OBJECT
public:
    // sink: the video page's command handler, which gets 621 and 622.
    QMoreSnapWidget(QWidget *parent, ICommandSink *sink);
    ~QMoreSnapWidget() override;

    void AddTextBox(QRect caption, int id);

    // IBtEvent
    void OnRepaint() override;
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    void OnBtTip(int, QString, QPoint, QRect) override {}
    // ITextEvent
    void OnTextChanged(int id, QString text) override;
    void OnTextFocus(int id) override;
    void OnTextFocusUpdate(int id) override;

    // MoreSnapPopup
    bool IsShown() const override { return !isHidden(); }
    void Show() override { show(); }
    void Hide() override { hide(); }
    QString CountText() const override { return m_countText; }
    QString IntervalText() const override { return m_intervalText; }
    QSize Size() const override { return size(); }
    void MoveTo(QPoint topLeft) override { move(topLeft); }

    QLineEdit *GetLineEdit() const { return m_lineEdit; }
    const QList<QVirEdit *> &GetEdits() const { return m_edits; }
    const QList<QVirBtton *> &GetButtons() const { return m_buttons; }
    int GetFocusId() const { return m_focusId; }

public slots:
    void OnChangTextFun(QString strcg);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void LoadButtons();

    QString m_intervalText;
    QString m_countText;
    QList<QVirEdit *> m_edits;
    QRect m_panelRect;
    QLineEdit *m_lineEdit = nullptr;
    int m_focusId = -1;
    QRect m_intervalCaptionRect;
    QRect m_countCaptionRect;
    QList<QVirBtton *> m_buttons;
    ICommandSink *m_sink;
};

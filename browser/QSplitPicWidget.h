#pragma once

#include "IBtEvent.h"
#include "ITextEvent.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;
class QVirBtton;
class QVirEdit;

// The small panel of the viewer's split mode: a rows box, a columns box, Close and OK.
// Typing goes through a real line edit laid over the box being edited.
class QSplitPicWidget : public QWidget, public IBtEvent, public ITextEvent
{
    Q_OBJECT
public:
    static constexpr int kCloseId = 621;
    static constexpr int kOkId = 622;

    explicit QSplitPicWidget(QWidget *parent);
    ~QSplitPicWidget() override;

    QString rowsText() const { return m_rowsText; }
    QString columnsText() const { return m_columnsText; }
    // Empties both boxes, their texts and the line edit.
    void ClearBoxes();

    QVirEdit *box(int id) const;
    QLineEdit *editor() const { return m_editor; }
    QVirBtton *button(int uID) const;
    int focusedBox() const { return m_focusedBox; }

    void OnRepaint() override;
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    void OnBtTip(int uID, QString caption, QPoint pos, QRect rect) override {}
    void OnTextChanged(int id, QString text) override;
    void OnTextFocus(int id) override;
    void OnTextFocusUpdate(int id) override;

signals:
    void pastBtnClick(int uID);

public slots:
    void OnChangTextFun(QString text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_rowsText;
    QString m_columnsText;
    std::vector<std::unique_ptr<QVirEdit>> m_boxes;
    QRect m_panelRect;
    QLineEdit *m_editor = nullptr;
    int m_focusedBox = -1;
    QRect m_captionRects[2];
    std::vector<std::unique_ptr<QVirBtton>> m_buttons;
};

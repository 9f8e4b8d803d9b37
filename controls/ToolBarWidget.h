#pragma once

#include "QVirToolBar.h"

#include <QRect>
#include <QWidget>

#include <memory>

// A window that is a toolbar of windowless buttons and hands its pointer to them: a left press
// inside the buttons' area starts a press that the release ends, and every move goes to the
// buttons (they light up under the pointer, over the shared hover and press backgrounds).
class ToolBarWidget : public QWidget, public QVirToolBar
{
    Q_OBJECT
public:
    explicit ToolBarWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~ToolBarWidget() override;

    // The button's caption in the balloon tip.
    void OnBtTip(int uID, QString caption, QPoint pos, QRect rect) override;
    QPixmap *GetOverBkPic(int) override { return m_overBk.get(); }
    QPixmap *GetDownBkPic(int) override { return m_downBk.get(); }

protected:
    // Hands a press with the left button held inside area to the buttons; whether it did.
    bool PressButtons(QMouseEvent *event, QRect area);
    // Starts a press of the buttons at pos.
    void PressButtonsAt(QPoint pos);
    // Ends a started press at pos; false when none was started.
    bool ReleaseButtons(QPoint pos);

    // A left press inside the toolbar's rectangle goes to the buttons.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    std::unique_ptr<QPixmap> m_overBk;
    std::unique_ptr<QPixmap> m_downBk;
};

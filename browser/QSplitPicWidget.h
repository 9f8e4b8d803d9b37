#pragma once

#include "NumberEntryPanel.h"

// The small panel of the viewer's split mode: a rows box, a columns box, Close and OK.
class QSplitPicWidget : public NumberEntryPanel
{
    Q_OBJECT
public:
    static constexpr int kCloseId = 621;
    static constexpr int kOkId = 622;

    explicit QSplitPicWidget(QWidget *parent);

    QString rowsText() const { return m_rowsText; }
    QString columnsText() const { return m_columnsText; }
    // Empties both boxes, their texts and the line edit.
    void ClearBoxes();

    // Repaints at once, not on the next round of the event loop.
    void OnRepaint() override { repaint(); }

signals:
    void pastBtnClick(int uID);

protected:
    void StoreText(int id, const QString &text) override;
    void Command(int uID) override { emit pastBtnClick(uID); }

private:
    QString m_rowsText;
    QString m_columnsText;
};

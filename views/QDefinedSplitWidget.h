#pragma once
// The comparison page's panel for a custom number of panes: one digits-only field and
// a close (5051) and a confirm (5052) button, whose clicks go to the page's command handler.
#include "NumberEntryPanel.h"

class ICommandSink;

class QDefinedSplitWidget : public NumberEntryPanel
{
    Q_OBJECT
public:
    QDefinedSplitWidget(QWidget *parent, ICommandSink *page);

    QString CountText() const { return m_countText; }

signals:
    void pastBtnClick(int uID);

protected:
    void StoreText(int id, const QString &text) override;
    void Command(int uID) override;

private:
    QString m_countText;
    ICommandSink *m_page;
};

#pragma once
// The pop-up that sets up a repeated timed snapshot: the interval in seconds and the number
// of pictures, with a close (621) and a confirm (622) button whose clicks go to the video
// page's command handler.
#include "MoreSnapPopup.h"
#include "NumberEntryPanel.h"

class ICommandSink;

class QMoreSnapWidget : public NumberEntryPanel, public MoreSnapPopup
{
    Q_OBJECT
public:
    // sink: the video page's command handler, which gets 621 and 622.
    QMoreSnapWidget(QWidget *parent, ICommandSink *sink);

    // MoreSnapPopup
    bool IsShown() const override { return !isHidden(); }
    void Show() override { show(); }
    void Hide() override { hide(); }
    QString CountText() const override { return m_countText; }
    QString IntervalText() const override { return m_intervalText; }
    QSize Size() const override { return size(); }
    void MoveTo(QPoint topLeft) override { move(topLeft); }

protected:
    void StoreText(int id, const QString &text) override;
    void Command(int uID) override;

private:
    QString m_intervalText;
    QString m_countText;
    ICommandSink *m_sink;
};

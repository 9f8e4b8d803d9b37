#pragma once

#include "QPopupBar.h"

#include <functional>

// The scan pop-up (61 single, 63 recognition, 62 repeated). Built for completeness;
// the video page does not create it.
class QScanBttonWidget : public QPopupBar
{
    Q_OBJECT
public:
    QScanBttonWidget(QWidget *parent, ICommandSink *sink);
    // Where the state refresh reads the page's automatic and repeated snapshot flags.
    void SetStateSources(std::function<bool()> autoScan, std::function<bool()> repeatRunning);
    void OnBtState(int uID) override;

private:
    std::function<bool()> m_autoScan;
    std::function<bool()> m_repeatRunning;
};

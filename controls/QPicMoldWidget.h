#pragma once

#include "QPopupBar.h"

// The picture-mode pop-up: video (101), text (102), video and text (103).
class QPicMoldWidget : public QPopupBar
{
    Q_OBJECT
public:
    QPicMoldWidget(QWidget *parent, ICommandSink *sink);
    void SetEnable(bool on);
    void OnBtState(int uID) override;
};

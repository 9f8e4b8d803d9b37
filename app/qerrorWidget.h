#pragma once
// The camera fault-check window: a title strip, three labelled status rows and a close
// button; frameless, dragged by its upper part and resized at its edges.
#include <QString>
#include <QWidget>

class FramelessHelper;

class qerrorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit qerrorWidget(QWidget *parent = nullptr);

    FramelessHelper *Helper() const { return m_helper; }

    // The camera library's states of a camera that the check names.
    enum DeviceState { StateClosed = 0, StateOpening = 1, StatePreviewing = 2, StatePaused = 3 };
    // The two status lines of a check: `cameras` connected, whether the main camera is
    // open and its library state. A null text leaves its line as it was.
    struct FaultTexts {
        QString first;
        QString second;
    };
    static FaultTexts CheckTexts(int cameras, bool mainOpen, int state);

public slots:
    void slot_btnsClicked();

private:
    FramelessHelper *m_helper;
};

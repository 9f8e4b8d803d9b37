#pragma once
// The screen annotation window, for now: a top-level window with its drawing layer and
// its input layer.
#include <QWidget>

class QFullSrnMark : public QWidget
{
    Q_OBJECT
public:
    // The parent is not used: the window stays top-level.
    explicit QFullSrnMark(QWidget *ignoredParent);

    QWidget *DrawLayer() const { return m_drawLayer; }
    QWidget *InputLayer() const { return m_inputLayer; }

private:
    QWidget *m_drawLayer;
    QWidget *m_inputLayer;
};

#pragma once
// The resolution pop-up, for now: its selected index.
#include <QWidget>

class QResolutionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QResolutionWidget(QWidget *parent);
    void StepIndex(int steps) { m_index += steps; }
    int Index() const { return m_index; }

private:
    int m_index = 0;
};

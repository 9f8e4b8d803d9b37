#pragma once
// The picture-mode pop-up, for now: whether it is enabled.
#include <QWidget>

class QPicMoldWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QPicMoldWidget(QWidget *parent);
    void SetEnable(bool enable) { m_enabled = enable; }
    bool IsEnabled() const { return m_enabled; }

private:
    bool m_enabled = false;
};

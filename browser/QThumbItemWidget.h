#pragma once

#include <QWidget>

// The bare widget whose native window the thumbnail library draws into.
class QThumbItemWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QThumbItemWidget(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

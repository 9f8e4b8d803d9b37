#pragma once
// The video page's bottom toolbar, for now: a record of the main window's calls.
#include <QRect>
#include <QStringList>
#include <QWidget>

class QWindDnToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit QWindDnToolbar(QWidget *parent);

    void SetScreenRect(const QRect &rect);
    // The picture-mode button.
    void SetEnable(bool enable);
    bool picModeEnabled = false;
    QStringList calls;
};

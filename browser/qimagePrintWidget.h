#pragma once
// The zoom viewer, for now: a desktop-sized widget at (0, 0) that records the pictures it
// is given.
#include <QStringList>
#include <QWidget>

class qimagePrintWidget : public QWidget
{
    Q_OBJECT
public:
    explicit qimagePrintWidget(QWidget *parent = nullptr);
    void loadImage(const QString &path);
    QStringList calls;
};

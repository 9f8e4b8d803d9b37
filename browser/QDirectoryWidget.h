#pragma once
// The directory page, for now: a record of the main window's calls.
#include <QRect>
#include <QStringList>
#include <QWidget>

class QDirectoryWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QDirectoryWidget(QWidget *parent);
    void setViewRect(const QRect &rect);
    void refreshWorkFolder();
    void onDirectoryChange(const QString &folder);
    void setLanguage(int index);
    QStringList calls;
};

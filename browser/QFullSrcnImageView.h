#pragma once
// The full-screen image viewer, for now: the one instance, hidden until used.
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QFullSrcnImageView : public QWidget
{
    Q_OBJECT
public:
    // Created on first use with the main window as parent.
    static QFullSrcnImageView *instance();
    // Whether the one viewer has been created (does not create it).
    static bool exists();

    void setImage(const QString &path);
    QStringList calls;

private:
    explicit QFullSrcnImageView(QWidget *parent);
};

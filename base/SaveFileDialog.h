#pragma once
// The program's save dialog: a name in a folder that does not exist is refused while the
// dialog is still open, so the user can correct it instead of losing the work after.
#include <QFileDialog>

class SaveFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    SaveFileDialog(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);

public slots:
    void accept() override;
};

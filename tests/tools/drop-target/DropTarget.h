#pragma once
// A window that takes dropped files as a file manager does: it asks the source for the
// dragged URLs and copies each local file into a folder of its own. It says on its output
// what came: "ENTER" when a drag reaches it, "MOVES <n>" at each of its positions over the
// window since, "DROPPED <file>" per file copied, "EMPTY <formats>" when a drop named no file
// it could read.
#include <QDir>
#include <QWidget>

class DropTarget : public QWidget
{
public:
    explicit DropTarget(const QString &folder);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QDir m_folder;
    bool m_entered = false;
    int m_moves = 0;
};

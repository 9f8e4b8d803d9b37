#include "DropTarget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <cstdio>

namespace {

void Say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

DropTarget::DropTarget(const QString &folder)
    : m_folder(folder)
{
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("drop target"));
}

void DropTarget::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the offered formats are looked at here; the data is asked for at the drop, as
    // file managers do.
    if (!m_entered) {
        Say(QStringLiteral("ENTER ") + event->mimeData()->formats().join(QLatin1Char(',')));
        m_moves = 0;
    }
    m_entered = true;
    event->acceptProposedAction();
}

void DropTarget::dragMoveEvent(QDragMoveEvent *event)
{
    // A source sends its next position only once it heard the answer to the last: a count
    // that went on tells the source knows the drop is welcome.
    Say(QStringLiteral("MOVES ") + QString::number(++m_moves));
    event->acceptProposedAction();
}

void DropTarget::dropEvent(QDropEvent *event)
{
    m_entered = false;
    int copied = 0;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo source(url.toLocalFile());
        const QString copy = m_folder.filePath(source.fileName());
        QFile::remove(copy);
        // Written under another name first: a reader polling the folder never sees half a file.
        const QString part = copy + QStringLiteral(".part");
        if (QFile::copy(source.filePath(), part) && QFile::rename(part, copy)) {
            Say(QStringLiteral("DROPPED ") + copy);
            ++copied;
        }
    }
    if (copied == 0)
        Say(QStringLiteral("EMPTY ") + event->mimeData()->formats().join(QLatin1Char(',')));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropTarget::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(250, 240, 60));
}

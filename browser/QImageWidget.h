#pragma once

#include "PictureLoader.h"

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// The directory page's preview: one picture fitted into the pane, magnified four times
// under the cursor while a button is held. The picture is decoded off the GUI thread; the pane
// stays empty until it arrives, and a newer path supersedes it.
class QImageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QImageWidget(QWidget *parent = nullptr);

    void setPath(const QString &path);
    QString path() const { return m_path; }
    // The decoded picture; null until it has arrived or when the file gave none.
    const QImage &picture() const { return m_picture; }
    // How often the file was decoded (a new path, a changed file or a larger pane).
    int decodeCount() const { return m_decodes; }
    // A picture is being decoded.
    bool isLoading() const { return m_loader.waiting(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshPicture();
    void magnifyAt(QPoint pos);

    QString m_path;
    QRect m_viewBox;
    int m_panX = 0;
    int m_panY = 0;
    float m_magnification = 3.0f;

    // The decoded picture and what it was decoded from.
    QImage m_picture;
    QSize m_fullSize;
    QString m_decodedPath;
    QDateTime m_decodedModified;
    qint64 m_decodedBytes = -1;
    QSize m_decodedFor;
    int m_decodes = 0;
    // Last: gone first, so no result arrives into a pane being taken down.
    PictureLoader m_loader;
};

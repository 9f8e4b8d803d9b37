#pragma once

#include "PictureLoader.h"
#include "WaitCursor.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

// A picture over the whole desktop, zoomed by 10 % wheel steps (0.01 to 5.0) and moved
// by dragging; at least 10 pixels of it stay on screen.
class qimagePrintWidget : public QWidget
{
    Q_OBJECT
public:
    explicit qimagePrintWidget(QWidget *parent = nullptr);
    ~qimagePrintWidget() override;

    // Decodes the file off the GUI thread and shows it once it is there; `read` runs then,
    // whether the file gave a picture or not (not at all when a newer load or the widget's end
    // comes first).
    void loadImage(const QString &path, std::function<void()> read = nullptr);
    // A picture is being decoded.
    bool isLoading() const { return m_loader.waiting(); }

    float zoom() const { return m_zoom; }
    QRect view() const { return m_view; }
    bool isDragging() const { return m_dragging; }
    QSize naturalSize() const { return QSize(m_naturalWidth, m_naturalHeight); }
    // Where the last paint put the picture, in widget coordinates.
    QRect drawnTarget() const { return m_drawnTarget; }

public slots:
    void onUpClicked();
    void onDownClicked();
    void OnLiftClicked();
    void OnRightClicked();
    void onLittleClicked();
    void onBigClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void endDrag();

    QRect m_view;
    float m_zoom = 1.0f;
    QPoint m_step;
    QPoint m_offset;
    bool m_dragging = false;
    QPoint m_lastPoint;
    QString m_path;
    // Decoded once per load; each paint scales only the part on screen.
    QImage m_picture;
    int m_pending = 0;
    int m_naturalWidth = 0;
    int m_naturalHeight = 0;
    QRect m_drawnTarget;
    WaitCursor m_waitCursor{this};
    // Last: gone first, so no result arrives into a widget being taken down.
    PictureLoader m_loader;
};

#pragma once
// The camera chooser: a small frameless dialog listing the cameras present when it was
// built. The choice leaves as OpenningVideo(row), -2 when the dialog was closed.
#include "QCamaraDevice.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QCamaraDevice;
class QPixmap;

class QChangeVideoWidget : public QDialog
{
    Q_OBJECT
public:
    // devices: the device interface's camera list (null or empty: no rows).
    QChangeVideoWidget(QWidget *parent, int selected, const QList<QCamaraDevice *> *devices);
    ~QChangeVideoWidget() override;

    // The camera of a row as it was when the chooser was built; null when it has gone
    // since or the row does not exist.
    QCamaraDevice *DeviceAt(int row) const;
    int RowCount() const { return int(m_names.size()); }
    QRect RowRect(int row) const;
    QRect ConnectRect() const { return m_connectRect; }
    // Run when the dialog is shown: the floating toolbars stay above it.
    void SetKeepOnTop(std::function<void()> keep) { m_keepOnTop = std::move(keep); }

signals:
    void OpenningVideo(int type);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int HitTest(QPoint p);

    int m_selected;
    int m_hover = -1;
    bool m_closePressed = false;
    QStringList m_names;
    QList<QPointer<QCamaraDevice>> m_devices;
    QSize m_rowSize;
    QPoint m_titlePos;
    QRect m_firstRow;
    QRect m_closeRect;
    QRect m_connectRect;
    std::unique_ptr<QPixmap> m_closePic, m_closeHoverPic, m_closePressPic;
    std::function<void()> m_keepOnTop;
};

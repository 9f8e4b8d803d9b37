#pragma once
// The desktop page's zoom viewer: a plain backdrop over the desktop, and a zoomable picture of
// the camera taken when the viewer was made. Both are windows of their own, made on first
// use. GUI thread.
#include <functional>
#include <memory>

class QString;
class QWidget;

class ZoomViewer
{
public:
    ZoomViewer();
    ~ZoomViewer();

    // The first call shows the backdrop; later ones toggle between it and the picture.
    // `takeSnapshot` writes the camera's picture to the path it is given.
    void Toggle(const std::function<void(const QString &)> &takeSnapshot);
    void Hide();
    // Null until first shown.
    QWidget *Backdrop() const { return m_backdrop.get(); }
    QWidget *Picture() const { return m_picture.get(); }

private:
    std::unique_ptr<QWidget> m_backdrop;
    std::unique_ptr<QWidget> m_picture;
};

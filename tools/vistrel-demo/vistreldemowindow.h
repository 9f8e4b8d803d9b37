#pragma once
#include "vistrel.h"

#include <QString>
#include <QWidget>
#include <thread>

class QLabel;
class QListWidget;
class QPushButton;
class QSocketNotifier;

// Shows one camera's live session: a video area registered with the library as a host window, and the
// status messages the session sends to it.
class VistrelDemoWindow : public QWidget {
    Q_OBJECT
public:
    struct Camera {
        QString host;
        unsigned short port = 0;
        int channel = 0;
        QString user;
        QString password;
        bool useTcp = true;
    };

    explicit VistrelDemoWindow(Camera camera, QWidget* parent = nullptr);
    ~VistrelDemoWindow() override;

    void Start();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static intptr_t WindowProc(HWND hwnd, unsigned int msg, uintptr_t wParam, intptr_t lParam, void* user);
    void OnStatus(int handle, int status);
    void Stop();
    void AddLine(const QString& text);

    Camera camera_;
    QWidget* video_ = nullptr;
    QListWidget* statusList_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    HWND hwnd_ = 0;
    int handle_ = -1;
    bool closeRequested_ = false;
    std::thread stopThread_;
};

#pragma once
// Work the start need not wait for (the recognizer's languages, the clean-up of scratch folders
// crashes left), done once when the live view has shown its first picture, or when the bound
// passes without one (no camera): on a busy machine it would otherwise take the cores the first
// picture needs.
// Threads: GUI thread only.
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QVideoShowWidget;

class FirstPictureWork : public QObject
{
    Q_OBJECT
public:
    // Without a camera picture by then, the work waits no longer.
    static constexpr std::chrono::seconds kBound{5};

    FirstPictureWork(QVideoShowWidget *view, std::chrono::milliseconds bound, std::function<void()> work,
                     QObject *parent = nullptr);

    bool Done() const { return !m_work; }

private:
    void Run();

    std::function<void()> m_work;
    QMetaObject::Connection m_shown;
    QTimer m_bound;
};

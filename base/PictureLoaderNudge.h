#pragma once
// What a decode thread posts to a picture loader's thread: a call by name, so the posted call
// carries no data of that thread's making (Qt's queue hands it over with locks sanitizers do not
// see). It tells the loader a result waits.
#include <QObject>

#include <functional>

class PictureLoaderNudge : public QObject
{
    Q_OBJECT
public:
    explicit PictureLoaderNudge(std::function<void()> deliver);

    Q_INVOKABLE void nudge();

private:
    const std::function<void()> m_deliver;
};

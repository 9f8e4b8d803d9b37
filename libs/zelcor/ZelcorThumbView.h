#pragma once

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class ZelcorControl;
class ZelcorDecodePool;
class ZelcorThumbItem;

// The thumbnail grid living in the host window. GUI thread only; decodes run
// on its own pool. Every callback is called from a queued call, once this
// view's own handler has returned, so the callback may clear and refill it or
// even delete the host.
class ZelcorThumbView : public QListWidget {
    Q_OBJECT
public:
    ZelcorThumbView(std::shared_ptr<ZelcorControl> control, QWidget* host);
    ~ZelcorThumbView() override;

    // -1 while stopped or when the path does not exist.
    int addPath(const QByteArray& path);
    void stopAdding();
    void removeAllItems();
    void restart();
    void setLanguage(int code);
    void followHost();
    void rightPress(QPoint point);

    void applyDecoded(uint64_t itemId, uint64_t generation, bool picture, const QImage& image);

    static constexpr int kThumbSide = 128;
    // Posted calls run in batches of this many, so the GUI thread never stalls long.
    static constexpr size_t kPostedBatch = 16;

    // Runs what other threads posted through the control.
    Q_INVOKABLE void runPosted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void queueDecode(ZelcorThumbItem* item);
    void showMenu(ZelcorThumbItem* item, QPoint globalPos);
    void onDoubleClicked(QListWidgetItem* item);
    void onClicked(QListWidgetItem* item);
    // Runs fn against the control later, from the event loop.
    void callOut(std::function<void(ZelcorControl&)> fn);

    std::shared_ptr<ZelcorControl> control_;
    QPointer<QWidget> host_;
    std::unique_ptr<ZelcorDecodePool> pool_;
    QHash<uint64_t, ZelcorThumbItem*> items_;
    uint64_t nextItemId_ = 1;
    bool stopped_ = false;
    int language_ = 3;
    QIcon placeholderIcon_;
    QIcon brokenIcon_;
    QIcon folderIcon_;
    QIcon fileIcon_;
};

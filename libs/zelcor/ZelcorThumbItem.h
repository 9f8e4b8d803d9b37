#pragma once

#include <QByteArray>
#include <QListWidgetItem>

#include <cstdint>

// One entry of the view: the path exactly as it was added, what it is and how
// far its thumbnail got. Kind and state are readable through data() for
// whoever inspects the view.
class ZelcorThumbItem : public QListWidgetItem {
public:
    enum Role { PathRole = Qt::UserRole + 1, KindRole, StateRole };
    enum Kind { Folder = 0, Picture = 1, File = 2 };
    // Pending: waiting for the decode; Decoded: the thumbnail shows; Failed:
    // unreadable picture (placeholder stays) or not a picture at all.
    enum State { Pending = 0, Decoded = 1, Failed = 2 };

    ZelcorThumbItem(uint64_t id, const QByteArray& path, Kind kind);

    uint64_t id() const { return id_; }
    QByteArray path() const { return data(PathRole).toByteArray(); }
    Kind kind() const { return static_cast<Kind>(data(KindRole).toInt()); }
    State state() const { return static_cast<State>(data(StateRole).toInt()); }
    void setKind(Kind kind) { setData(KindRole, kind); }
    void setState(State state) { setData(StateRole, state); }

    // The generation its decode was last queued under; 0 when never queued.
    uint64_t queuedGeneration() const { return queuedGeneration_; }
    void setQueuedGeneration(uint64_t generation) { queuedGeneration_ = generation; }

private:
    const uint64_t id_;
    uint64_t queuedGeneration_ = 0;
};

#pragma once

#include "ZelcorThumbKey.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// One entry of the view: the file as it was added, what it is and whether its picture failed.
// Its thumbnail is not here: the view keeps a fixed number of them (ZelcorThumbCache) and makes
// the others again when they are wanted. Kind and state are readable through the model's data()
// for whoever inspects the view.
class ZelcorThumbItem {
public:
    enum Role { PathRole = Qt::UserRole + 1, KindRole, StateRole };
    enum Kind { Folder = 0, Picture = 1, File = 2 };
    // Pending: no thumbnail kept now (not made yet, or let go to stay within the budget);
    // Decoded: the thumbnail shows (a folder always); Failed: unreadable picture (a placeholder
    // stays) or not a picture at all.
    enum State { Pending = 0, Decoded = 1, Failed = 2 };

    ZelcorThumbItem(ZelcorThumbKey key, Kind kind) : key_(std::move(key)), kind_(kind) {}

    const ZelcorThumbKey& key() const { return key_; }
    const QByteArray& path() const { return key_.path; }
    // The name shown under the thumbnail: the file's own name.
    QString name() const;

    Kind kind() const { return kind_; }
    void setKind(Kind kind) { kind_ = kind; }
    bool failed() const { return failed_; }
    void setFailed() { failed_ = true; }
    // Whether a thumbnail is to be made: a folder needs none, a failed file none again.
    bool wantsThumbnail() const { return kind_ != Folder && !failed_; }

    // The generation its decode was queued under while the job is out; 0 otherwise.
    uint64_t queuedGeneration() const { return queuedGeneration_; }
    void setQueuedGeneration(uint64_t generation) { queuedGeneration_ = generation; }

private:
    ZelcorThumbKey key_;
    uint64_t queuedGeneration_ = 0;
    Kind kind_;
    bool failed_ = false;
};

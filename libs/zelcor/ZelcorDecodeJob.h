#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>

class ZelcorControl;

// Decodes one file into a thumbnail no larger than the box, on a pool thread,
// and hands the result to the view on the GUI thread. Skips the work when the
// generation moved on before it started.
class ZelcorDecodeJob {
public:
    struct Result {
        bool picture = false; // a format reader knows the file
        QImage image;         // null when it did not decode
    };

    ZelcorDecodeJob(std::shared_ptr<ZelcorControl> control, uint64_t itemId, uint64_t generation,
                    QByteArray path, QSize box);

    void run();

    // The work itself, on the calling thread, through the program's bounded decoder (a picture
    // larger than the box is decoded at a reduced scale where its format allows); the path is
    // used byte for byte.
    static Result decode(const QByteArray& path, QSize box);

    // Whether a reader exists for this file name's suffix; the list is read once.
    static bool knownImageSuffix(const QByteArray& path);

private:
    std::shared_ptr<ZelcorControl> control_;
    const uint64_t itemId_;
    const uint64_t generation_;
    const QByteArray path_;
    const QSize box_;
};

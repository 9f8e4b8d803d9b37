#pragma once

#include "ZelcorThumbKey.h"

#include "PictureMemoryGate.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>

class ZelcorControl;

// Decodes one file into a thumbnail no larger than the box, on a pool thread,
// and hands the result for its row to the view on the GUI thread. Skips the work
// when the generation moved on before it started; asked to stop, it ends at the
// decode's next check and hands nothing over.
class ZelcorDecodeJob {
public:
    struct Result {
        bool picture = false; // a format reader knows the file
        QImage image;         // null when it did not decode
        // Not decoded for want of the memory the other decodes held: no fault of the file's.
        bool busy = false;
    };

    // A picture whose header says its decode takes more than this
    // (PictureHeader::fullDecodeBytes) is heavy; a JPEG, decoded at an eighth,
    // when it has more than kHeavyJpegPixels.
    static constexpr qint64 kHeavyBytes = qint64(64) << 20;
    static constexpr qint64 kHeavyJpegPixels = qint64(64) << 20;

    enum class Step {
        Done,
        Heavy, // not decoded: its header says it is heavy, for the pool's heavy lane
        Again, // not decoded: the other decodes held the memory it needs; its row stays pending
    };

    ZelcorDecodeJob(std::shared_ptr<ZelcorControl> control, int row, uint64_t generation, ZelcorThumbKey key,
                    QSize box);

    int row() const { return row_; }

    // inHeavyLane false: a heavy picture is left for the heavy lane.
    Step run(bool inHeavyLane, std::stop_token stop = {});

    // Whether the file's own header says its decode is heavy; a file that is no
    // regular file, no picture the decoder reads or one over the decoder's budget is
    // not (it is refused at once).
    static bool isHeavy(const QByteArray& path);

    // The work itself, on the calling thread, through the program's bounded decoder (a picture
    // larger than the box is decoded at a reduced scale where its format allows); the path is
    // used byte for byte. Stopped, it gives no image. Memory the other decodes hold is waited for
    // memoryWait at most (then `busy`).
    static Result decode(const QByteArray& path, QSize box, std::stop_token stop = {},
                         std::chrono::milliseconds memoryWait = PictureMemoryGate::kWait);

    // Whether a reader exists for this file name's suffix; the list is read once.
    static bool knownImageSuffix(const QByteArray& path);

private:
    std::shared_ptr<ZelcorControl> control_;
    const int row_;
    const uint64_t generation_;
    const ZelcorThumbKey key_;
    const QSize box_;
    // Turned away for memory once: it waits for it from now on.
    bool turnedAway_ = false;
};

// Conversions from several camera threads at once (run under the sanitizers).
#include "CamImageConvert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(CamImageToQImageThreads, ParallelConversionsStayCorrect)
{
    const int size[2] = {64, 48};
    std::vector<CamImage> images;
    for (int i = 0; i < 4; ++i) {
        // Even images are grey and odd ones colour, so both paths run at the same time. The first
        // byte, 40 + i, tells the frames apart; in a colour image it is the blue of pixel (0, 0),
        // hence the two expected colours below.
        images.push_back(ovCreateImage(size, i % 2 ? 3 : 1, nullptr, -1, 0));
        ovGetImageData(images.back())[0] = uchar(40 + i);
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread converts its own frame and the shared first one.
                for (CamImage img : {images[t], images[0]}) {
                    QImage out;
                    const int v = ovGetImageData(img)[0];
                    const bool colour = ovGetImageProperty(img, 3) == 3;
                    if (!CamImageToQImage(img, out) || out.pixel(0, 0) != (colour ? qRgb(0, 0, v) : qRgb(v, v, v)))
                        ++wrong;
                }
            }
        });
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    // Released only after every thread has been joined, because the threads read these pixels
    // until their last round.
    for (CamImage img : images)
        ovReleaseImage(img);
}

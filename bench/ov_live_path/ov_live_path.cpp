// The live frame path of the library against OpenCV doing the same work, one thread each.
#include "CamImageConvert.h"
#include "ov.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QImage>

namespace {

// One random picture in colour and grey, held as library images and as cv::Mat headers over the
// same memory, so both sides read identical pixels. The Mats own nothing: they are valid only
// until the destructor releases the two handles.
struct Frame {
    CamImage colour = 0;
    CamImage grey = 0;
    cv::Mat colourMat, greyMat;

    Frame(int w, int h)
    {
        const int size[2] = {w, h};
        colour = ovCreateImage(size, 3, nullptr, -1, 0);
        unsigned char *d = ovGetImageData(colour);
        // Property 4 serves as the row step of the Mats, so any padding at the end of a row is
        // stepped over.
        const int stride = ovGetImageProperty(colour, 4);
        cv::Mat view(h, w, CV_8UC3, d, stride);
        // The upper bound is exclusive: 256 lets bytes reach 255.
        cv::randu(view, cv::Scalar::all(0), cv::Scalar::all(256));
        ovCvtImageColor(colour, 6, &grey);
        // Copies the header only; the pixels stay in the library's image.
        colourMat = view;
        greyMat = cv::Mat(h, w, CV_8UC1, ovGetImageData(grey), ovGetImageProperty(grey, 4));
    }
    ~Frame()
    {
        ovReleaseImage(colour);
        ovReleaseImage(grey);
    }
};

Frame &frameFor(const benchmark::State &state)
{
    // Both sizes are built on the first call, whichever is asked for, and then shared by all the
    // benchmarks, so an op must not write to its input. Callers fetch the frame before their timed
    // loop, which keeps this set-up out of the results.
    static Frame hd(1920, 1080), uhd(3840, 2160);
    // Any argument but 1080 gets the 3840x2160 frame.
    return state.range(0) == 1080 ? hd : uhd;
}

// Each ov call makes a new image and releases it, as the live path does; the
// OpenCV side allocates a fresh result each time too.
template <class F>
void ovOut(benchmark::State &state, F &&op)
{
    Frame &f = frameFor(state);
    for (auto _ : state) {
        CamImage out = 0;
        op(f, &out);
        benchmark::DoNotOptimize(ovGetImageData(out));
        ovReleaseImage(out);
    }
}

void OvGrey(benchmark::State &s) { ovOut(s, [](Frame &f, CamImage *o) { ovCvtImageColor(f.colour, 6, o); }); }
void OvNegative(benchmark::State &s) { ovOut(s, [](Frame &f, CamImage *o) { ovReverseImage(f.colour, o); }); }
// Takes the ready grey image, so the grey conversion is not in the time.
void OvThreshold(benchmark::State &s) { ovOut(s, [](Frame &f, CamImage *o) { ovThresholdImage(f.grey, 128, o); }); }
void OvRotate90(benchmark::State &s) { ovOut(s, [](Frame &f, CamImage *o) { ovRotateImage(f.colour, 90, 1, o, 0); }); }

void OvToQImage(benchmark::State &state)
{
    Frame &f = frameFor(state);
    for (auto _ : state) {
        QImage out;
        CamImageToQImage(f.colour, out);
        benchmark::DoNotOptimize(out.constBits());
    }
}

// The Mat is declared inside the loop on purpose: kept across passes, it would reuse its buffer
// and the allocation would drop out of the time.
template <class F>
void cvOut(benchmark::State &state, F &&op)
{
    Frame &f = frameFor(state);
    for (auto _ : state) {
        cv::Mat out;
        op(f, out);
        benchmark::DoNotOptimize(out.data);
    }
}

void CvGrey(benchmark::State &s) { cvOut(s, [](Frame &f, cv::Mat &o) { cv::cvtColor(f.colourMat, o, cv::COLOR_BGR2GRAY); }); }
void CvNegative(benchmark::State &s) { cvOut(s, [](Frame &f, cv::Mat &o) { cv::bitwise_not(f.colourMat, o); }); }
void CvThreshold(benchmark::State &s)
{
    cvOut(s, [](Frame &f, cv::Mat &o) { cv::threshold(f.greyMat, o, 128, 255, cv::THRESH_BINARY); });
}
void CvRotate90(benchmark::State &s)
{
    cvOut(s, [](Frame &f, cv::Mat &o) { cv::rotate(f.colourMat, o, cv::ROTATE_90_COUNTERCLOCKWISE); });
}

void CvToQImage(benchmark::State &state)
{
    Frame &f = frameFor(state);
    for (auto _ : state) {
        QImage out(f.colourMat.cols, f.colourMat.rows, QImage::Format_RGB888);
        // Wraps the QImage's own memory. Size and type already match what cvtColor needs, so it
        // writes straight into the image without allocating.
        cv::Mat dst(out.height(), out.width(), CV_8UC3, out.bits(), size_t(out.bytesPerLine()));
        cv::cvtColor(f.colourMat, dst, cv::COLOR_BGR2RGB);
        benchmark::DoNotOptimize(out.constBits());
    }
}

// A whole 4K frame per colour mode: the work image, its processing and the QImage.
void LiveFrame(benchmark::State &state)
{
    Frame &f = frameFor(state);
    const int mode = int(state.range(1));
    for (auto _ : state) {
        CamImage work = 0;
        switch (mode) {
        // Cloned because the work image is released on every pass, while the shared frame has to
        // survive.
        case 0: work = ovCloneImage(f.colour); break;
        case 1: ovReverseImage(f.colour, &work); break;
        case 2: ovCvtImageColor(f.colour, 6, &work); break;
        case 3:
            ovCvtImageColor(f.colour, 6, &work);
            // No output handle here or in the fixed threshold below: work itself goes on to the
            // QImage, and there is one image to release.
            ovAdaptiveThresholdImage(work, 0, nullptr);
            break;
        default: // fixed threshold in place of the colour mode
            ovCvtImageColor(f.colour, 6, &work);
            ovThresholdImage(work, 128, nullptr);
            break;
        }
        QImage out;
        CamImageToQImage(work, out);
        benchmark::DoNotOptimize(out.constBits());
        ovReleaseImage(work);
    }
}

} // namespace

// Continues a registration after its arrow; the argument is the height that frameFor picks by.
#define SIZES Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)
BENCHMARK(OvGrey)->SIZES;
BENCHMARK(CvGrey)->SIZES;
BENCHMARK(OvNegative)->SIZES;
BENCHMARK(CvNegative)->SIZES;
BENCHMARK(OvThreshold)->SIZES;
BENCHMARK(CvThreshold)->SIZES;
BENCHMARK(OvRotate90)->SIZES;
BENCHMARK(CvRotate90)->SIZES;
BENCHMARK(OvToQImage)->SIZES;
BENCHMARK(CvToQImage)->SIZES;
BENCHMARK(LiveFrame)
    ->ArgNames({"height", "mode"})
    ->Args({2160, 0})->Args({2160, 1})->Args({2160, 2})->Args({2160, 3})->Args({2160, 4})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must come before the benchmarks run: it keeps OpenCV's parallel loops on the calling thread.
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken its own flags out of argv by now, so whatever is left is unknown and
    // ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

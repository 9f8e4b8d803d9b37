#pragma once
#include "ChildProcess.h"
#include "FrameTap.h"

#include <string>
#include <vector>

// Pictures that tell their own number: eight columns of black or white bits, read back in four
// bands, so a picture shown in part (a slice concealed or missing) is told apart.
namespace NumberedPictures {

constexpr int kWidth = 160, kHeight = 120;

// An Annex B H.264 clip of `frames` pictures at 25 fps numbered from `first`, a key picture each
// second, each coded in `slices` slices. True when ffmpeg made it.
inline bool Make(const std::string& path, int first, int frames, int slices)
{
    const std::string bits = "if(mod(floor((N+" + std::to_string(first) + ")/pow(2\\,floor(X/20)))\\,2)\\,235\\,16)";
    return ChildProcess::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "nullsrc=s=160x120:r=25,format=yuv420p,geq=lum='" + bits + "':cb=128:cr=128",
                              "-frames:v", std::to_string(frames), "-c:v", "libx264", "-preset", "ultrafast", "-g",
                              "25", "-bf", "0", "-x264-params", "slices=" + std::to_string(slices), "-f", "h264",
                              path}) == 0;
}

// The numbers of the frames shown; -1 for one whose bands disagree.
inline std::vector<int> Read(const std::vector<FrameTap::Frame>& frames)
{
    std::vector<int> numbers;
    for (const auto& frame : frames) {
        int number = -2;
        for (int band = 0; band < 4; ++band) {
            int bits = 0;
            for (int k = 0; k < 8; ++k)
                bits |= (frame.At(10 + 20 * k, 15 + 30 * band)[0] > 128 ? 1 : 0) << k;
            number = number == -2 || number == bits ? bits : -1;
        }
        numbers.push_back(number);
    }
    return numbers;
}

inline std::vector<int> Range(int first, int last)
{
    std::vector<int> out;
    for (int n = first; n <= last; ++n)
        out.push_back(n);
    return out;
}

}  // namespace NumberedPictures

#pragma once

#include "ChildProcess.h"
#include "MessageLog.h"
#include "TempDir.h"
#include "TestIndex.h"
#include "store/RecordStore.h"
#include "vistrel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

// A record index with clips written into its nodes, and a window on the test's own thread: the export
// thread's messages wait until the test pumps, so a running export can be held where the test wants it.
class ExportFixture {
public:
    static constexpr int kDev = 7;
    static constexpr uint64_t kNodeLength = RecordStore::kIndexSize + 8 * 1024 * 1024;

    explicit ExportFixture(int nodes = 4)
        : index(dir / "index.db", {dir / "store.bin"}, nodes, kNodeLength)
    {
        window = VistrelHost_CreateWindow(0, 64, 64, &MessageLog::Proc, &log);
    }
    ~ExportFixture() { VistrelHost_DestroyWindow(window); }

    // An Annex B H.264 clip of testsrc pictures; extra: more encoder arguments.
    std::string Clip(const std::string& name, int width, int height, int fps, double seconds, int gop,
                     const std::vector<std::string>& extra = {})
    {
        const std::string path = dir / name;
        std::vector<std::string> args{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                      "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
                                          ":rate=" + std::to_string(fps),
                                      "-t", std::to_string(seconds), "-c:v", "libx264", "-preset", "ultrafast",
                                      "-g", std::to_string(gop), "-bf", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"-f", "h264", path});
        EXPECT_EQ(ChildProcess::Run(args), 0) << "ffmpeg could not make " << name;
        return path;
    }

    // Writes the clip into the next free node of kDev, starting at start (UTC).
    void AddClip(const std::string& clip, const std::string& size, double fps, const std::string& start,
                 int dev = kDev)
    {
        ASSERT_EQ(ChildProcess::Run({TestIndex::Tool(), "add-clip", index.path(), clip, "--dev", std::to_string(dev),
                                     "--size", size, "--fps", std::to_string(fps), "--start", start}),
                  0);
    }

    // Starts an export; messages of earlier exports are left out of ExportMessages from here on.
    int Export(const std::string& start, const std::string& end, const std::string& out)
    {
        mark_ = AllMessages().size();
        return SDK_ExportRecord(kDev, start.c_str(), end.c_str(), out.c_str(), index.path().c_str(), window);
    }

    // The messages of the latest export received so far, as (wParam, lParam).
    std::vector<std::pair<int, int>> ExportMessages() const
    {
        auto all = AllMessages();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark_, all.size())), all.end()};
    }

    std::vector<std::pair<int, int>> AllMessages() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& e : log.Entries())
            if (e.msg == VISTREL_MSG_EXPORT)
                out.emplace_back(static_cast<int>(static_cast<intptr_t>(e.wParam)), static_cast<int>(e.lParam));
        return out;
    }

    // Pumps until the export's last message ((0, 100) or (-1, 0)) arrives, at most limit.
    std::optional<std::pair<int, int>> PumpUntilEnd(std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        const int fd = VistrelHost_MessageFd();
        for (;;) {
            for (const auto& m : ExportMessages())
                if (m == std::pair{0, 100} || m.first == -1)
                    return m;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 100))) > 0)
                VistrelHost_PumpMessages();
        }
    }

    // Output of a program run with an argument list (stdout, or stderr when errors is set); "" on failure.
    std::string Run(const std::vector<std::string>& args, bool errors = false, int* exitCode = nullptr)
    {
        const std::string out = dir / "run.out", err = dir / "run.err";
        const int rc = ChildProcess::Run(args, out, err);
        if (exitCode)
            *exitCode = rc;
        std::ifstream in(errors ? err : out);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // One ffprobe value of the video stream (or of the format when entry starts with "format=").
    std::string Probe(const std::string& file, const std::string& entry, bool countFrames = false)
    {
        std::vector<std::string> args{"ffprobe", "-v", "error"};
        if (countFrames)
            args.push_back("-count_frames");
        if (entry.rfind("format=", 0) != 0)
            args.insert(args.end(), {"-select_streams", "v:0"});
        args.insert(args.end(), {"-show_entries", entry.rfind("format=", 0) == 0 ? entry : "stream=" + entry,
                                 "-of", "default=noprint_wrappers=1:nokey=1", file});
        std::string text = Run(args);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }

    // Decoding the whole file reports nothing.
    void ExpectDecodesCleanly(const std::string& file)
    {
        int rc = -1;
        const std::string errors = Run({"ffmpeg", "-v", "error", "-i", file, "-f", "null", "-"}, true, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(errors, "");
    }

    TempDir dir;
    TestIndex index;
    MessageLog log;
    HWND window = 0;

private:
    size_t mark_ = 0;
};

#pragma once
// A recording cut off by a crash or a kill: AVI and ASF (WMV) keep their length only in
// headers written when the file is finished, so players show none and cannot seek. The
// repair copies the packets into a new file of the same container beside the original,
// reads the copy back, and only when it has a length puts it in the original's place.
#include <functional>
#include <string>

namespace ov {

class RecordingRepair {
public:
    enum class Result { NotNeeded, Repaired, Failed };

    // cancelled is asked between packets; a cancelled repair leaves the original as it was.
    static Result repair(const std::string &path, const std::function<bool()> &cancelled);

private:
    // -1: the file does not open; 0: it has no length; 1: it has one.
    static int hasLength(const std::string &path);
    static bool remux(const std::string &from, const std::string &to, const char *container,
                      const std::function<bool()> &cancelled);
};

} // namespace ov

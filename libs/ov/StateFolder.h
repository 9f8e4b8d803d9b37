#pragma once
// The library's per-user state folder: $XDG_STATE_HOME/ov, else ~/.local/state/ov.
#include <string>

namespace ov {

class StateFolder {
public:
    // The folder, or a folder inside it; empty when neither variable names an absolute path.
    static std::string path(const std::string &inside = std::string());
    // Makes the missing folders of dir, each readable by this user only; false when one cannot be made.
    static bool make(const std::string &dir);
};

} // namespace ov

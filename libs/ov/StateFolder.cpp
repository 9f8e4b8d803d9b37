/*
 * Works out the per-user state folder from the environment and creates folder chains level by
 * level; path() only builds a string, and make() is what touches the disk.
 */
#include "StateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace ov {

std::string StateFolder::path(const std::string &inside)
{
    std::string dir;
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        dir = std::string(state) + "/ov";
    else if (const char *home = std::getenv("HOME"); home && *home == '/')
        dir = std::string(home) + "/.local/state/ov";
    if (dir.empty() || inside.empty())
        return dir;
    return dir + "/" + inside;
}

bool StateFolder::make(const std::string &dir)
{
    // Starts at 1 so a leading slash makes no empty part: /a/b makes /a, then /a/b.
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            const std::string part = dir.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

} // namespace ov

#pragma once
// The size table: parsed from the camera's text answer into the block layout
// of kavix.h. Callers multiply width by height as int, so a row outside the
// bounds fails the whole answer.
#include <optional>
#include <string_view>
#include <vector>

namespace kavix {

class KavixTable {
public:
    static constexpr int maxSide = 16384;
    static constexpr int maxFps = 240;

    // "N\n" then exactly N lines "W H FPS"; nullopt for anything else.
    static std::optional<std::vector<unsigned char>> parse(std::string_view text);
};

} // namespace kavix

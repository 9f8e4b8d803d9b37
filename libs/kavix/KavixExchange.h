#pragma once
// One command to the camera: connect (1 s), send the request, read the whole
// answer (3 s). One request per connection.
#include "KavixAddress.h"
#include "KavixCanceller.h"
#include "KavixConnection.h"

#include <chrono>
#include <string>
#include <string_view>

namespace kavix {

class KavixExchange {
public:
    static constexpr std::chrono::milliseconds connectBound{1000};
    static constexpr std::chrono::milliseconds answerBound{3000};
    static constexpr size_t maxBody = 64 * 1024;

    KavixIo io = KavixIo::Failed;
    int status = 0;
    std::string body;

    static KavixExchange run(const KavixAddress &address, const KavixCanceller &cancel, std::string_view method,
                             std::string_view path, std::string_view body = {});
    // 1 for 200, 0 for a refusal (4xx), -1 for everything else.
    int commandResult() const;
};

} // namespace kavix

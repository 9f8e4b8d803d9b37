/*
 * Splits an address text into host and port and refuses what does not fit, with the reason in
 * error. The bracketed and the plain form are cut apart differently, then share the host and port
 * checks. The result remembers the brackets, so authority can put them back around a host stored
 * without them.
 */
#include "KavixAddress.h"

#include <algorithm>
#include <cctype>

namespace kavix {

std::optional<KavixAddress> KavixAddress::parse(std::string_view text, std::string &error)
{
    KavixAddress address;
    std::string_view portText;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            error = "an [IPv6] address needs a closing bracket and a port";
            return std::nullopt;
        }
        // For "[::1]:8081" the bracket closes at 4, so the host is "::1" and the port text starts
        // at 6.
        address.m_host = std::string(text.substr(1, close - 1));
        address.m_bracketed = true;
        portText = text.substr(close + 2);
        // The cast matters: isxdigit is undefined for negative char values, which bytes above 127
        // can be.
        const bool v6chars = std::all_of(address.m_host.begin(), address.m_host.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '%';
        });
        if (address.m_host.find(':') == std::string::npos || !v6chars) {
            error = "not an IPv6 address between the brackets";
            return std::nullopt;
        }
    } else {
        // Splitting at the last colon leaves "::1" as the host of "::1:8081"; the colon still in
        // it gives the missing brackets away.
        const size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            error = "no port";
            return std::nullopt;
        }
        address.m_host = std::string(text.substr(0, colon));
        portText = text.substr(colon + 1);
        if (address.m_host.find(':') != std::string::npos) {
            error = "an IPv6 address goes between brackets";
            return std::nullopt;
        }
        const bool hostChars = std::all_of(address.m_host.begin(), address.m_host.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
        });
        if (!hostChars) {
            error = "the host holds characters a name cannot";
            return std::nullopt;
        }
    }
    if (address.m_host.empty()) {
        error = "no host";
        return std::nullopt;
    }
    // Digits only, and at most five of them, so stoi below can neither throw nor overflow.
    if (portText.empty() || portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        error = "no port";
        return std::nullopt;
    }
    const int port = std::stoi(std::string(portText));
    if (port < 1 || port > 65535) {
        error = "port outside 1..65535";
        return std::nullopt;
    }
    // Written anew from the number, so "0080" is kept as "80".
    address.m_port = std::to_string(port);
    return address;
}

std::string KavixAddress::authority() const
{
    return m_bracketed ? "[" + m_host + "]:" + m_port : m_host + ":" + m_port;
}

} // namespace kavix

#pragma once
// The camera's address as KAVIX_CAMERA gives it: host:port, [IPv6]:port or name:port.
#include <optional>
#include <string>
#include <string_view>

namespace kavix {

class KavixAddress {
public:
    static constexpr std::string_view defaultText = "127.0.0.1:8081";

    // nullopt with a reason for a missing host or port, a port outside
    // 1..65535, an unbracketed IPv6 address or characters a host cannot hold.
    static std::optional<KavixAddress> parse(std::string_view text, std::string &error);

    const std::string &host() const { return m_host; }
    const std::string &port() const { return m_port; }
    // As an HTTP Host header writes it.
    std::string authority() const;

private:
    std::string m_host;
    std::string m_port;
    bool m_bracketed = false;
};

} // namespace kavix

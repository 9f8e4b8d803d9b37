#pragma once
// The head of an HTTP answer (status line and fields) or of a multipart part
// (fields only), read within fixed size limits.
#include "KavixConnection.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kavix {

class KavixHttpHead {
public:
    static constexpr size_t maxLine = 4096;
    static constexpr size_t maxBytes = 16 * 1024;
    static constexpr size_t maxFields = 64;

    // Status line, then fields. Failed for a malformed status line or field.
    KavixIo readAnswer(KavixConnection &connection, KavixBound &bound);
    // Fields up to the empty line.
    KavixIo readFields(KavixConnection &connection, KavixBound &bound);

    int status() const { return m_status; }
    // The value of a field (name compared without case), trimmed.
    std::optional<std::string> field(std::string_view name) const;
    // Content-Length when present: nullopt when missing, -1 when malformed.
    std::optional<long long> contentLength() const;
    // The boundary parameter of a multipart Content-Type, empty when none.
    std::string boundary() const;

private:
    int m_status = 0;
    std::vector<std::pair<std::string, std::string>> m_fields;
};

} // namespace kavix

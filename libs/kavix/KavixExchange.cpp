/*
 * Carries out one command as a single HTTP/1.1 request on a connection of its own and returns the
 * outcome by value. Connecting has its own bound; sending and reading the answer then share a
 * second one, so a slow send leaves less time for the body. Transport trouble ends up in io and
 * the camera's verdict in status, and commandResult() folds the two into one number.
 */
#include "KavixExchange.h"

#include "KavixHttpHead.h"
#include "KavixLog.h"

#include <memory>

namespace kavix {

KavixExchange KavixExchange::run(const KavixAddress &address, const KavixCanceller &cancel, std::string_view method,
                                 std::string_view path, std::string_view body)
{
    KavixExchange answer;
    std::unique_ptr<KavixConnection> connection;
    answer.io = KavixConnection::open(address, cancel, KavixBound::fixed(connectBound), connection);
    if (answer.io != KavixIo::Ok) {
        KavixLog::print("%.*s %.*s: connect %s", int(method.size()), method.data(), int(path.size()), path.data(),
                        kavixIoName(answer.io));
        return answer;
    }
    std::string request;
    request.reserve(256 + body.size());
    request.append(method).append(" ").append(path).append(" HTTP/1.1\r\nHost: ").append(address.authority());
    request.append("\r\nConnection: close\r\n");
    // Only a POST announces a body; a GET is expected to come with the empty default, so nothing
    // follows its blank line.
    if (method == "POST") {
        request.append("Content-Type: text/plain; charset=utf-8\r\nContent-Length: ")
            .append(std::to_string(body.size()))
            .append("\r\n");
    }
    request.append("\r\n").append(body);

    KavixBound bound = KavixBound::fixed(answerBound);
    KavixHttpHead head;
    answer.io = connection->sendAll(request, bound);
    if (answer.io == KavixIo::Ok)
        answer.io = head.readAnswer(*connection, bound);
    if (answer.io == KavixIo::Ok) {
        answer.status = head.status();
        const auto length = head.contentLength();
        // Checked before the resize, so a malformed length (-1) or one above 65536 allocates
        // nothing; both are reported as TooLong.
        if (length && (*length < 0 || size_t(*length) > maxBody)) {
            answer.io = KavixIo::TooLong;
        } else if (length) {
            answer.body.resize(size_t(*length));
            answer.io = connection->readExact(reinterpret_cast<unsigned char *>(answer.body.data()),
                                              answer.body.size(), bound);
        } else {
            // No length: the body ends when the camera closes.
            std::string line;
            for (;;) {
                const KavixIo io = connection->readLine(line, maxBody, bound);
                // Closed with an empty line is the normal end and leaves io at Ok. Closed with
                // text is taken as a last unterminated line, appended below before the loop ends.
                if (io == KavixIo::Closed && line.empty())
                    break;
                if (io != KavixIo::Ok && io != KavixIo::Closed) {
                    answer.io = io;
                    break;
                }
                // readLine() strips the line end, so a bare LF is put back, also after an
                // unterminated last line.
                answer.body.append(line).append("\n");
                if (answer.body.size() > maxBody) {
                    answer.io = KavixIo::TooLong;
                    break;
                }
                if (io == KavixIo::Closed)
                    break;
            }
        }
    }
    // A path and a status only: bodies may hold a name or a password.
    KavixLog::print("%.*s %.*s: %s, status %d", int(method.size()), method.data(), int(path.size()), path.data(),
                    kavixIoName(answer.io), answer.status);
    return answer;
}

int KavixExchange::commandResult() const
{
    // A status counts only if the whole exchange succeeded: a 200 whose body timed out gives -1,
    // as do 204 and 500, while 404 gives 0.
    if (io != KavixIo::Ok)
        return -1;
    if (status == 200)
        return 1;
    return status >= 400 && status <= 499 ? 0 : -1;
}

} // namespace kavix

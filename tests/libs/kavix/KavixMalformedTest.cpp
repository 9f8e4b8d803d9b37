// Malformed answers from a camera give NULL, 0 or -1, never a crash or an
// overrun (run under the address sanitizer).
#include "KavixTestSupport.h"
#include "ScriptedServer.h"
#include "kavix.h"

#include <gtest/gtest.h>

using namespace kavixtest;
using namespace std::chrono_literals;

namespace {

// Plays broken camera answers to the library and checks the value each call returns for them. A
// test builds a FixedAnswer, which serves one byte string to every request and points the library
// at its port, then opens the link, makes the call and closes the link again. That order matters,
// because the address has to be set before StartSocket. The stream and table tests end with a
// valid answer through the same path, so a harness that delivers nothing cannot pass.
struct Answer {
    const char *what;
    std::string bytes; // written as the whole answer, then the connection closes
};

// The default boundary b matches the delimiter that part() writes.
std::string multipartHead(const std::string &contentType = "multipart/x-mixed-replace; boundary=b")
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\n\r\n";
}

// Nothing here derives the length from the body, so a case can state one that is wrong, missing or
// unreadable. Several header lines can be passed in fields when joined by CR LF.
std::string part(const std::string &fields, const std::string &body)
{
    return "--b\r\n" + fields + "\r\n\r\n" + body + "\r\n";
}

// The length always fits the body, so a case built with this can only fail for what the table
// itself says.
std::string tableAnswer(const std::string &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Serves the same bytes to every request.
class FixedAnswer {
public:
    // The handler runs after the constructor's parameter is gone, so it holds its own copy of the
    // bytes.
    explicit FixedAnswer(std::string bytes)
        : m_server([bytes](ScriptedServer &, int fd, const std::string &, const std::string &) {
              ScriptedServer::writeAll(fd, bytes);
          })
    {
        useCameraPort(m_server.port());
    }

private:
    ScriptedServer m_server;
};

} // namespace

TEST(KavixMalformedTest, BrokenStreamsDeliverNoFrame)
{
    const std::string picture(64, 'p');
    // Every case carries the same 64-byte picture, so a frame would come out if the one fault in
    // it were overlooked. "6x4" begins with a digit and would pass as 6 in a parser that stops at
    // the first bad character; the huge length does not fit 64 bits; the truncated part promises
    // 5000 bytes and the connection closes after 64.
    const std::vector<Answer> cases = {
        {"bad status", "HTTP/1.1 500 Oops\r\nContent-Type: multipart/x-mixed-replace; boundary=b\r\n\r\n" +
                           part("Content-Length: 64", picture)},
        {"not HTTP", "ICY 200 OK\r\n\r\n" + part("Content-Length: 64", picture)},
        {"oversize headers", "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(40000, 'x') + "\r\n" +
                                 "Content-Type: multipart/x-mixed-replace; boundary=b\r\n\r\n" +
                                 part("Content-Length: 64", picture)},
        {"no boundary", multipartHead("multipart/x-mixed-replace") + part("Content-Length: 64", picture)},
        {"not multipart", multipartHead("image/jpeg") + part("Content-Length: 64", picture)},
        {"negative length", multipartHead() + part("Content-Length: -64", picture)},
        {"length not a number", multipartHead() + part("Content-Length: 6x4", picture)},
        {"huge length", multipartHead() + part("Content-Length: 99999999999999999999999", picture)},
        {"no length", multipartHead() + part("Content-Type: image/jpeg", picture)},
        {"truncated part", multipartHead() + "--b\r\nContent-Length: 5000\r\n\r\n" + picture},
        {"oversize part head", multipartHead() + part("X-Pad: " + std::string(40000, 'y') + "\r\nContent-Length: 64",
                                                      picture)},
        {"wrong delimiter", multipartHead() + "--c\r\nContent-Length: 64\r\n\r\n" + picture + "\r\n"},
    };
    for (const Answer &c : cases) {
        FixedAnswer camera(c.bytes);
        ASSERT_EQ(StartSocket(), 0);
        ASSERT_EQ(Http_Start(), 0);
        // That no frame comes can only be shown by waiting, so each case costs the full wait,
        // which is kept short.
        EXPECT_EQ(waitFrame(700ms), 0) << c.what;
        CloseSocket();
    }
    // The same harness delivers a well-formed part.
    FixedAnswer camera(multipartHead() + part("Content-Length: 64", picture));
    ASSERT_EQ(StartSocket(), 0);
    ASSERT_EQ(Http_Start(), 0);
    EXPECT_EQ(waitFrame(), 64);
    CloseSocket();
}

TEST(KavixMalformedTest, BrokenTablesGiveNull)
{
    // The 256 rows agree with the stated N, which leaves the limit of 255 as the only reason to
    // refuse.
    std::string tooMany = "256\n";
    for (int i = 0; i < 256; ++i)
        tooMany += "640 480 30\n";
    // A table is N on a line, then N lines of width, height and rate. The limits are tried one
    // step outside: 0 and 16385 for a side, 0 and 241 for the rate. Where a table follows a broken
    // header it is a valid single row, so the header alone must cause the null.
    const std::vector<Answer> cases = {
        {"bad status", "HTTP/1.1 500 Oops\r\nContent-Length: 12\r\n\r\n1\n640 480 30"},
        {"status line cut", "HTTP/1.1 2"},
        {"oversize headers", "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(40000, 'x') + "\r\n\r\n1\n640 480 30\n"},
        {"length past the end", "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n1\n640 480 30\n"},
        {"length over the bound", "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n1\n640 480 30\n"},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: twelve\r\n\r\n1\n640 480 30\n"},
        {"fewer rows than N", tableAnswer("3\n640 480 30\n")},
        {"more rows than N", tableAnswer("1\n640 480 30\n320 240 30\n")},
        {"N over 255", tableAnswer(tooMany)},
        {"negative N", tableAnswer("-1\n")},
        {"width 0", tableAnswer("1\n0 480 30\n")},
        {"height over 16384", tableAnswer("1\n640 16385 30\n")},
        {"width far over", tableAnswer("1\n99999999999 480 30\n")},
        {"rate 0", tableAnswer("1\n640 480 0\n")},
        {"rate over 240", tableAnswer("1\n640 480 241\n")},
        {"two numbers", tableAnswer("1\n640 480\n")},
        {"not numbers", tableAnswer("1\n640 x 480\n")},
        {"empty", tableAnswer("")},
    };
    for (const Answer &c : cases) {
        FixedAnswer camera(c.bytes);
        ASSERT_EQ(StartSocket(), 0);
        EXPECT_EQ(getResolutionParmas(), nullptr) << c.what;
        CloseSocket();
    }
    // The largest and smallest permitted values in one table, to catch a limit that is off by one.
    FixedAnswer camera(tableAnswer("2\n16384 16384 240\n1 1 1\n"));
    ASSERT_EQ(StartSocket(), 0);
    const unsigned char *table = getResolutionParmas();
    ASSERT_NE(table, nullptr) << "the bounds themselves are fine";
    EXPECT_EQ(readInt32(table + KAVIX_TABLE_ROW_OFFSET(0)), 16384);
    // A row holds width, height and rate in four bytes each, so 8 bytes into the second row is its
    // rate.
    EXPECT_EQ(readInt32(table + KAVIX_TABLE_ROW_OFFSET(1) + 8), 1);
    CloseSocket();
}

TEST(KavixMalformedTest, BrokenCommandAnswers)
{
    // 0 means the camera answered and refused, with or without a body; -1 means there was no
    // usable answer. A 500 counts as the latter, and so does a 200 whose body stops after 2 of its
    // 10 bytes.
    const struct {
        const char *what;
        std::string bytes;
        int expected;
    } cases[] = {
        {"refused with a reason", "HTTP/1.1 403 Forbidden\r\nContent-Length: 5\r\n\r\nnope\n", 0},
        {"refused without a body", "HTTP/1.1 400 Bad Request\r\n\r\n", 0},
        {"server error", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", -1},
        {"not HTTP", "OK\r\n\r\n", -1},
        {"closed at once", "", -1},
        {"answer cut", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nok", -1},
        {"oversize headers", "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(40000, 'x') + "\r\n\r\n", -1},
    };
    for (const auto &c : cases) {
        FixedAnswer camera(c.bytes);
        ASSERT_EQ(StartSocket(), 0);
        EXPECT_EQ(SendChangePass("long-enough"), c.expected) << c.what;
        CloseSocket();
    }
}

TEST(KavixMalformedTest, CallsOutOfOrder)
{
    // Puts the library in the closed state whatever ran before, so its result is not checked. The
    // last line closes once more and must get -1, whereas Http_Stop gives 0 even with nothing to
    // stop.
    CloseSocket();
    EXPECT_EQ(Get_Frame(), nullptr);
    EXPECT_EQ(Http_Start(), -1);
    EXPECT_EQ(Http_Stop(), 0);
    EXPECT_EQ(SendReboot(), -1);
    EXPECT_EQ(SendChangeName(nullptr), -1);
    EXPECT_EQ(getResolutionParmas(), nullptr);
    EXPECT_EQ(CloseSocket(), -1);
}

// The library against the simulated camera, in-process, with PNG frames.
#include "KavixTestSupport.h"
#include "SimCam.h"
#include "SimCamPicture.h"
#include "SimCamServer.h"
#include "kavix.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

using namespace kavixtest;
using namespace std::chrono_literals;

namespace {

// Runs the library against a simulated camera in the same process and compares what its calls
// return with what the camera sent or recorded. The fixture's start() builds a camera on a port
// the system picks, points the library at it and opens the link; the tests then stream, send
// commands or read the table, and often ask camera.state() for the other side of the story. The
// camera reports its parts from its own thread, so data taken from there is locked or atomic. Two
// tests talk to the camera over plain sockets without the library.
SimCamOptions smallCamera()
{
    SimCamOptions options;
    options.port = 0;
    options.format = QStringLiteral("png");
    // Rows are width, height and rate. The camera streams the first one until told otherwise,
    // which is why the frame test expects 320 by 240.
    options.rows = {{320, 240, 20}, {160, 120, 25}, {640, 480, 10}};
    options.applyDelayMs = 20;
    options.rebootMs = 300;
    return options;
}

class KavixSimCamTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The link goes first, since a running receiver reconnects by itself and would keep trying
        // a camera that is being destroyed.
        CloseSocket();
        m_camera.reset();
    }

    // Starts a camera and opens the link to it.
    SimCam &start(SimCamOptions options = smallCamera())
    {
        // This destroys any camera from an earlier call, so a test that starts a second one closes
        // the link beforehand.
        m_camera = std::make_unique<SimCam>(std::move(options));
        // Set before the camera starts, so that no part goes out unobserved.
        m_camera->setPartObserver([this](qint64, const QByteArray &bytes) {
            std::lock_guard lock(m_lastPartMutex);
            m_lastPart = bytes;
        });
        QString error;
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(m_camera->start(&error)) << error.toStdString();
        useCameraPort(m_camera->port());
        EXPECT_EQ(StartSocket(), 0);
        return *m_camera;
    }

    // The bytes of the last part the camera sent (each picture carries its own number).
    std::vector<unsigned char> lastPart()
    {
        // Copied under the lock, as the camera's thread replaces the bytes with each part.
        std::lock_guard lock(m_lastPartMutex);
        return std::vector<unsigned char>(m_lastPart.begin(), m_lastPart.end());
    }

    std::mutex m_lastPartMutex;
    QByteArray m_lastPart;
    // Declared last and so destroyed first: the observer uses the mutex and the bytes above for as
    // long as the camera runs.
    std::unique_ptr<SimCam> m_camera;
};

std::vector<unsigned char> takeFrame()
{
    return waitFrameBytes();
}

} // namespace

TEST_F(KavixSimCamTest, FramesArriveWholeWithExactCornerPatches)
{
    SimCam &camera = start();
    EXPECT_EQ(Get_Frame(), nullptr) << "before Http_Start";
    ASSERT_EQ(Http_Start(), 0);
    EXPECT_EQ(Http_Start(), -1) << "a second start while running";

    std::vector<unsigned char> taken = takeFrame();
    ASSERT_FALSE(taken.empty());
    ASSERT_EQ(rawRequest(camera.port(), "POST /sim/frames/stop HTTP/1.1\r\nContent-Length: 0\r\n\r\n").substr(0, 12),
              "HTTP/1.1 200");
    // The camera sends nothing after its answer: the parts in flight are drained once the last one
    // it sent has come out (the stream keeps their order).
    const std::vector<unsigned char> last = lastPart();
    ASSERT_FALSE(last.empty());
    ASSERT_TRUE(waitByClock([&] {
        const unsigned char *buffer = Get_Frame();
        // A count of 0 means nothing new since the previous call, so taken keeps the picture it
        // has. It may already equal the last one if no further part left before the stop, and then
        // the first check succeeds.
        if (buffer && frameCount(buffer) > 0)
            taken.assign(buffer, buffer + frameCount(buffer));
        return taken == last;
    })) << "the last picture sent never came";
    const unsigned char *buffer = Get_Frame();
    ASSERT_NE(buffer, nullptr);
    // With the stream still running, no news is a buffer with count 0; null is kept for a stream
    // that is not running.
    EXPECT_EQ(frameCount(buffer), 0) << "nothing new";

    rawRequest(camera.port(), "POST /sim/frames/start HTTP/1.1\r\n\r\n");
    const auto frame = takeFrame();
    ASSERT_FALSE(frame.empty());
    const QImage image = QImage::fromData(frame.data(), int(frame.size()), "PNG").convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(image.size(), QSize(320, 240));
    for (int corner = 0; corner < 4; ++corner) {
        const QRect r = SimCamPicture::patchRect(320, 240, corner);
        // bottomRight() of a QRect lies inside it, so two opposite corners and the centre are
        // compared; a picture shifted by one pixel would miss at a corner.
        for (const QPoint p : {r.topLeft(), r.bottomRight(), r.center()})
            EXPECT_EQ(image.pixelColor(p), SimCamPicture::patchColors[size_t(corner)]) << "corner " << corner;
    }

    EXPECT_EQ(Http_Stop(), 0);
    EXPECT_EQ(Http_Stop(), 0);
    EXPECT_EQ(Get_Frame(), nullptr) << "after Http_Stop";
    // After Http_Stop the stream can be started again on the same link; after CloseSocket, below,
    // it cannot.
    ASSERT_EQ(Http_Start(), 0);
    ASSERT_GT(waitFrame(), 0);
    CloseSocket();
    EXPECT_EQ(Get_Frame(), nullptr) << "after CloseSocket";
    EXPECT_EQ(Http_Start(), -1) << "closed until the next StartSocket";
}

TEST_F(KavixSimCamTest, OversizePartIsDroppedAndTheStreamGoesOn)
{
    SimCamOptions options = smallCamera();
    // Every second part exceeds the capacity, so good and oversize parts alternate.
    options.oversizeEvery = 2;
    SimCam &camera = start(options);
    ASSERT_EQ(Http_Start(), 0);
    int pictures = 0;
    const auto until = std::chrono::steady_clock::now() + Scaled(20s);
    while (pictures < 3 && std::chrono::steady_clock::now() < until) {
        const auto frame = takeFrame();
        ASSERT_FALSE(frame.empty());
        ASSERT_LE(frame.size(), size_t(KAVIX_FRAME_CAPACITY));
        // Each frame must both fit and decode, so a piece of an oversize part does not pass as a
        // picture.
        EXPECT_FALSE(QImage::fromData(frame.data(), int(frame.size())).isNull());
        ++pictures;
    }
    EXPECT_EQ(pictures, 3);
    const QJsonObject state = camera.state();
    // Three delivered pictures have dropped parts between them, so the camera must have sent more
    // than three.
    EXPECT_GE(state[QStringLiteral("frames_sent")].toInt(), 4);
    EXPECT_EQ(state[QStringLiteral("stream_connections")][QStringLiteral("total")].toInt(), 1)
        << "the receiver skipped the part without reconnecting";
}

namespace {
// A stream client that reads like a loaded machine: a small receive buffer,
// 16 KiB at a time with a pause between reads.
class ThrottledStream {
public:
    explicit ThrottledStream(int port) : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const int small = 16 * 1024;
        // Set before connect, because the receive buffer determines the window the connection
        // offers from its start.
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        timeval timeout{20, 0};
        // A silent camera makes recv fail after 20 seconds, which nextHead and nextBody report as
        // a failure, instead of blocking the test.
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        const std::string request = "GET /stream HTTP/1.1\r\n\r\n";
        // The steps depend on each other and stop at the first failure. MSG_NOSIGNAL turns a
        // hang-up into a failed send where SIGPIPE would end the process.
        m_ok = connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
               send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()) &&
               readHead().compare(0, 12, "HTTP/1.1 200") == 0;
    }
    ~ThrottledStream() { close(m_fd); }
    bool ok() const { return m_ok; }

    // The next part's sequence number once its head is in, -1 on failure; nextBody then reads its bytes.
    qint64 nextHead()
    {
        const std::string head = readHead();
        // Gives -1 for an absent field, so the empty head of a failed read fails too. For
        // "Content-Length: 500" the number starts two characters after the name, and atoll stops
        // at the CR.
        const auto field = [&](const std::string &name) -> long long {
            const size_t at = head.find(name + ": ");
            return at == std::string::npos ? -1 : std::atoll(head.c_str() + at + name.size() + 2);
        };
        m_left = field("Content-Length");
        return m_left < 0 ? -1 : field("X-Frame-Seq");
    }
    bool nextBody()
    {
        // Reading the head can take in the start of the body: a 512-byte read with a 120-byte head
        // leaves 392 bytes here that already count towards it. Call this only after nextHead
        // succeeded, which sets m_left.
        const size_t fromBuffer = std::min(m_buffered.size(), size_t(m_left));
        m_buffered.erase(0, fromBuffer);
        m_left -= (long long)fromBuffer;
        char chunk[16 * 1024];
        while (m_left > 0) {
            // Never asks for more than the rest of this part, so the next head stays in the socket
            // for readHead.
            const ssize_t got = recv(m_fd, chunk, size_t(std::min<long long>(m_left, sizeof chunk)), 0);
            if (got <= 0)
                return false;
            m_left -= got;
            // At most 16 KiB every 2 ms limits the client to about 8 MB a second.
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

private:
    // Up to and with the blank line, skipping the CR LF before a delimiter.
    std::string readHead()
    {
        for (;;) {
            // Tried again after every read, because the CR and the LF can arrive separately.
            while (m_buffered.compare(0, 2, "\r\n") == 0)
                m_buffered.erase(0, 2);
            const size_t end = m_buffered.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::string head = m_buffered.substr(0, end + 4);
                m_buffered.erase(0, end + 4);
                return head;
            }
            char chunk[512];
            const ssize_t got = recv(m_fd, chunk, sizeof chunk, 0);
            // The second condition bounds a head whose blank line never comes.
            if (got <= 0 || m_buffered.size() > 16 * 1024)
                return {};
            m_buffered.append(chunk, size_t(got));
        }
    }

    int m_fd;
    bool m_ok = false;
    std::string m_buffered;
    long long m_left = 0;
};
} // namespace

TEST_F(KavixSimCamTest, SlowStreamClientGetsFreshPartsWhileLargePartsAreEncoded)
{
    // Large PNG parts at a rate the camera cannot encode in time: its loop never waits.
    SimCamOptions options = smallCamera();
    options.rows = {{1280, 720, 100}};
    // Outlives the camera, whose thread writes it until the camera stops.
    std::atomic<qint64> newest{0};
    // A camera of the test's own, since start() would also open the library's link, which plays no
    // part here.
    SimCam camera(options);
    camera.setPartObserver([&newest](qint64 seq, const QByteArray &) { newest.store(seq); });
    QString error;
    ASSERT_TRUE(camera.start(&error)) << error.toStdString();

    ThrottledStream stream(camera.port());
    ASSERT_TRUE(stream.ok());
    constexpr int parts = 5;
    for (int i = 0; i < parts; ++i) {
        const qint64 seq = stream.nextHead();
        ASSERT_GT(seq, 0) << "part " << i;
        // Counted in parts, not time: the socket buffers hold about two parts of this size, while a
        // camera that queues for a client that cannot keep up hands it ever older pictures.
        EXPECT_LE(newest.load() - seq, 3) << "part " << i << " is stale";
        ASSERT_TRUE(stream.nextBody()) << "part " << i;
    }
    const QJsonObject state = camera.state();
    // Five parts were read, so at most eight may count as sent; the three extra allow for parts
    // still on their way.
    EXPECT_LE(state[QStringLiteral("frames_sent")].toInt(), parts + 3) << "parts counted as sent never left";
}

TEST_F(KavixSimCamTest, GarbagePartArrivesAsBytes)
{
    SimCamOptions options = smallCamera();
    options.garbageEvery = 1;
    start(options);
    ASSERT_EQ(Http_Start(), 0);
    const auto frame = takeFrame();
    // The library passes on a part by its length without looking at the content; finding out that
    // it is no picture is left to the caller.
    ASSERT_EQ(frame.size(), size_t(SimCamServer::garbageBytes));
    EXPECT_TRUE(QImage::fromData(frame.data(), int(frame.size())).isNull());
}

TEST_F(KavixSimCamTest, CommandsGiveAcceptedRefusedOrUnreachable)
{
    SimCam &camera = start();
    const QByteArray password = "classroom-7";
    struct Case {
        const char *what;
        std::function<int()> call;
        int expected;
    };
    // The order matters below: the password is the fourth entry, and the clearing comes last. The
    // long name has 26 letters and 7 digits, 33 bytes, one over the limit, and "short77" is a
    // single character too short.
    const std::vector<Case> cases = {
        {"name", [] { return SendChangeName("Raum 3 \xc3\xa9tage"); }, 1},
        {"control character in the name", [] { return SendChangeName("bad\x01name"); }, 0},
        {"name over 32 bytes", [] { return SendChangeName("abcdefghijklmnopqrstuvwxyz0123456"); }, 0},
        {"password", [&] { return SendChangePass(password.constData()); }, 1},
        {"7-character password", [] { return SendChangePass("short77"); }, 0},
        {"size in the table", [] { return SendChangeFpsRes(25, 160, 120); }, 1},
        {"size not in the table", [] { return SendChangeFpsRes(25, 1920, 1080); }, 0},
        {"clear password", [] { return SendClearPass(); }, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;

    const QJsonObject state = camera.state();
    EXPECT_EQ(state[QStringLiteral("name")].toString(), QString::fromUtf8("Raum 3 \xc3\xa9tage"));
    // Open again only because the last command cleared the password set earlier.
    EXPECT_TRUE(state[QStringLiteral("open")].toBool());
    const QJsonArray log = state[QStringLiteral("log")].toArray();
    // Refused commands are logged as well, so there is one entry for each case.
    ASSERT_EQ(log.size(), qsizetype(cases.size()));
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(password, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(log[3][QStringLiteral("argument")].toString(), QStringLiteral("sha256:") + digest);
    EXPECT_EQ(log[3][QStringLiteral("status")].toInt(), 200);
    for (const auto &entry : log)
        EXPECT_FALSE(entry.toObject()[QStringLiteral("argument")].toString().contains(QString::fromLatin1(password)));
    // The new size is applied after the camera's delay.
    EXPECT_TRUE(waitByClock([&] { return camera.state()[QStringLiteral("fps")].toInt() == 25; }, 10s));
    EXPECT_EQ(camera.state()[QStringLiteral("size")][QStringLiteral("width")].toInt(), 160);
}

TEST_F(KavixSimCamTest, FailedCommandsAreRefusedAndOthersStillWork)
{
    SimCamOptions options = smallCamera();
    // A count of 1 fails a single answer, while with -1 both tries below are refused.
    options.fail = {{QStringLiteral("name"), -1}, {QStringLiteral("reboot"), 1}};
    start(options);
    EXPECT_EQ(SendChangeName("Lab"), 0);
    EXPECT_EQ(SendChangeName("Lab"), 0);
    EXPECT_EQ(SendReboot(), 0) << "the first reboot fails";
    EXPECT_EQ(SendChangePass("long-enough"), 1);
}

TEST_F(KavixSimCamTest, AbsentOrSlowCameraGivesMinusOneWithinTheBound)
{
    useCameraPort(freePort());
    // Opening the link succeeds with no camera there; only a call that needs an answer notices.
    ASSERT_EQ(StartSocket(), 0);
    EXPECT_EQ(SendChangeName("Lab"), -1) << "nothing listens";
    EXPECT_EQ(getResolutionParmas(), nullptr);
    CloseSocket();

    SimCamOptions options = smallCamera();
    options.cmdDelayMs = 8000;
    start(options);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(SendReboot(), -1);
    const auto took = std::chrono::steady_clock::now() - began;
    // The lower limit shows that the call waited for an answer and did not fail early; the upper
    // one lies under the camera's 8 s delay, so it gave up by itself.
    EXPECT_GE(took, 2900ms);
    EXPECT_LT(took, 7000ms) << "the answer bound is 3 s";
}

TEST_F(KavixSimCamTest, ThreeRowTableGivesTheLayoutAndBlocksNeverChange)
{
    start();
    const unsigned char *table = getResolutionParmas();
    ASSERT_NE(table, nullptr);
    // Four bytes of row count, then three rows of twelve, 40 bytes in all, lowest byte first: 64,
    // 1 is 64 + 256 = 320.
    const unsigned char expected[] = {3,   0, 0, 0, 64, 1, 0, 0, 240, 0, 0, 0, 20, 0, 0, 0, 160, 0, 0, 0,
                                      120, 0, 0, 0, 25, 0, 0, 0, 128, 2, 0, 0, 224, 1, 0, 0, 10, 0, 0, 0};
    ASSERT_EQ(std::memcmp(table, expected, sizeof expected), 0);
    EXPECT_EQ(readInt32(table + KAVIX_TABLE_ROW_OFFSET(2)), 640);

    // Another camera with another table: the first block stays as it was.
    CloseSocket();
    SimCamOptions other = smallCamera();
    other.rows = {{800, 600, 5}};
    start(other);
    const unsigned char *second = getResolutionParmas();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[0], 1);
    // The pointer from the first camera must still be readable here, after its link was closed and
    // another table was fetched.
    EXPECT_EQ(std::memcmp(table, expected, sizeof expected), 0);
}

TEST_F(KavixSimCamTest, MissingOrFailedTableGivesNull)
{
    SimCamOptions options = smallCamera();
    options.noTable = true;
    start(options);
    EXPECT_EQ(getResolutionParmas(), nullptr);
    CloseSocket();
    options.noTable = false;
    options.fail = {{QStringLiteral("table"), 1}};
    start(options);
    EXPECT_EQ(getResolutionParmas(), nullptr);
    EXPECT_NE(getResolutionParmas(), nullptr) << "the failure was for one answer";
}

TEST_F(KavixSimCamTest, FramesResumeAfterARebootWithoutANewStart)
{
    SimCam &camera = start();
    ASSERT_EQ(Http_Start(), 0);
    ASSERT_GT(waitFrame(), 0);
    ASSERT_EQ(SendReboot(), 1);
    // A second stream connection proves the receiver came back by itself, as Http_Start was called
    // only once.
    EXPECT_TRUE(waitByClock(
        [&] { return camera.state()[QStringLiteral("stream_connections")][QStringLiteral("total")].toInt() >= 2; },
        15s));
    EXPECT_EQ(camera.state()[QStringLiteral("reboots")].toInt(), 1);
    // Takes away a frame that may date from before the reboot, so the next wait needs a new one.
    Get_Frame();
    EXPECT_GT(waitFrame(), 0);
}

TEST_F(KavixSimCamTest, CameraStartedLateDelivers)
{
    const int port = freePort();
    useCameraPort(port);
    ASSERT_EQ(StartSocket(), 0);
    ASSERT_EQ(Http_Start(), 0);
    // Long enough for connection attempts to fail, so the frame below depends on the receiver
    // trying again.
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(frameCount(Get_Frame()), 0);
    SimCamOptions options = smallCamera();
    options.port = quint16(port);
    // Built directly, because start() would open the link a second time and the camera has to
    // appear under the one already open.
    m_camera = std::make_unique<SimCam>(options);
    ASSERT_TRUE(m_camera->start());
    EXPECT_GT(waitFrame(), 0);
}

TEST_F(KavixSimCamTest, CloseSocketEndsARunningCommandAtOnce)
{
    SimCamOptions options = smallCamera();
    // With 20 s of delay no answer can arrive in time, so the command can only end through the
    // close or its own 3 s bound, and the 2.5 s limit below tells these apart.
    options.cmdDelayMs = 20000;
    SimCam &camera = start(options);
    auto command = std::async(std::launch::async, [] { return SendChangeName("Lab"); });
    // Closed while the camera holds the command, not before it was sent.
    ASSERT_TRUE(waitByClock([&] { return camera.state()[QStringLiteral("commands_received")].toInt() == 1; }, 10s))
        << "the command never reached the camera";
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_EQ(CloseSocket(), 0);
    ASSERT_EQ(command.wait_for(Scaled(10s)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - closed, 2500ms) << "well before the 3 s answer bound";
    EXPECT_EQ(command.get(), -1);
    EXPECT_EQ(SendChangeName("Lab"), -1) << "closed until the next StartSocket";
}

TEST_F(KavixSimCamTest, AddressByNameAndMalformedAddresses)
{
    SimCam &camera = start();
    CloseSocket();
    useCamera("localhost:" + std::to_string(camera.port()));
    ASSERT_EQ(StartSocket(), 0);
    EXPECT_EQ(SendChangeName("ByName"), 1);
    CloseSocket();

    // In turn: no port, an empty one, 0, one past 16 bits, IPv6 without brackets, brackets without
    // a port, a missing colon, a space in the host and no host.
    for (const char *bad : {"127.0.0.1", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", "::1:8081", "[::1]",
                            "[::1]8081", "host name:80", ":8081"}) {
        useCamera(bad);
        EXPECT_EQ(StartSocket(), -1) << bad;
        EXPECT_EQ(Http_Start(), -1) << bad;
        EXPECT_EQ(SendClearPass(), -1) << bad;
    }
    // A bracketed IPv6 address with a port is well formed.
    useCamera("[::1]:1");
    EXPECT_EQ(StartSocket(), 0);
}

TEST(SimCamRequests, MalformedRequestsAreAnsweredAndTheCameraServesOn)
{
    SimCamOptions options = smallCamera();
    SimCam camera(options);
    ASSERT_TRUE(camera.start());
    const int port = camera.port();
    // 400 is for what cannot be parsed or is not permitted, 404 for an unknown path or method, 413
    // for too much. The 999999-byte body is only announced and never sent, so the camera has to
    // refuse it from the header alone.
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {"garbage\r\n\r\n", 400},
        {"GET nopath HTTP/1.1\r\n\r\n", 400},
        {"GET /nothing HTTP/1.1\r\n\r\n", 404},
        {"DELETE /api/name HTTP/1.1\r\n\r\n", 404},
        {"POST /api/name HTTP/1.1\r\nContent-Length: x\r\n\r\n", 400},
        {"POST /api/name HTTP/1.1\r\nContent-Length: 999999\r\n\r\n", 413},
        {"GET /stream HTTP/1.1\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n", 413},
        {"POST /api/fpsres HTTP/1.1\r\nContent-Length: 5\r\n\r\n1 2 3", 400},
        {"POST /api/name HTTP/1.1\r\nContent-Length: 4\r\n\r\n\xff\xfe\xfd\xfc", 400},
    };
    for (const auto &c : cases)
        EXPECT_EQ(statusOf(rawRequest(port, c.request)), c.status) << c.request.substr(0, 40);
    // The camera still answers normally after all of these.
    EXPECT_EQ(statusOf(rawRequest(port, "GET /sim/state HTTP/1.1\r\n\r\n")), 200);
}

// vistrel-demo: opens one camera's live view through libVistrel.
#include "vistrel.h"
#include "vistreldemowindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handlers write to [1] and the notifier in main watches [0]. Both stay -1 until socketpair
// succeeds, and the handlers are installed only after that.
int signalPipe[2] = {-1, -1};

// A signal can interrupt code at any point, so only async-signal-safe calls are allowed here.
// write() is one and Qt calls are not, hence a byte that the event loop picks up later.
void OnTerminate(int)
{
    char one = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &one, 1);
}
}

int main(int argc, char** argv)
{
    // Usage needs no display.
    for (int i = 1; i < argc; ++i) {
        // The flag counts at any position, so "--user -h" also prints the usage.
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help") {
            std::printf("Usage: vistrel-demo [--user NAME] [--udp] rtsp://host[:port]/streamN\n"
                        "Shows the live view of an IP camera and the status messages of its session\n"
                        "(102 first picture, 105 ended). The password is read from VISTREL_DEMO_PASSWORD\n"
                        "or asked for; it is never given on the command line. Close the window or press\n"
                        "Ctrl+C to stop the session.\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vistrel-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows the live view of an IP camera and the status messages of its session.\n"
        "The password is read from VISTREL_DEMO_PASSWORD or asked for; it is never given on the command line."));
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("rtsp://host[:port]/streamN"));
    QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("User name for the camera."),
                                  QStringLiteral("name"));
    QCommandLineOption udpOption(QStringLiteral("udp"), QStringLiteral("Receive RTP over UDP instead of TCP."));
    parser.addOption(userOption);
    parser.addOption(udpOption);
    // Ends the program itself, with an error message, on an unknown option.
    parser.process(app);

    // Returns the exit code, so a check can leave main with return fail(...). The message box
    // needs app to exist.
    auto fail = [](const QString& text) {
        std::fprintf(stderr, "vistrel-demo: %s\n", text.toUtf8().constData());
        QMessageBox::critical(nullptr, QStringLiteral("vistrel-demo"), text);
        return 2;
    };
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("Give one camera address: rtsp://host[:port]/streamN"));
    const QUrl url(parser.positionalArguments().first(), QUrl::StrictMode);
    // Stream numbers start at 1 and have no leading zeros: /stream12 matches, /stream0 and
    // /stream01 do not.
    static const QRegularExpression streamPath(QStringLiteral("^/stream([1-9][0-9]*)$"));
    const auto match = streamPath.match(url.path());
    // A refused address may still hold a password, as that is checked further down; RemovePassword
    // keeps it out of the message.
    if (!url.isValid() || url.scheme() != QLatin1String("rtsp") || url.host().isEmpty() || !match.hasMatch())
        return fail(QStringLiteral("Not a camera address of the form rtsp://host[:port]/streamN: %1")
                        .arg(url.toString(QUrl::RemovePassword)));
    if (!url.password().isEmpty())
        return fail(QStringLiteral("Do not put the password in the address; set VISTREL_DEMO_PASSWORD or "
                                   "enter it when asked."));

    VistrelDemoWindow::Camera camera;
    camera.host = url.host();
    camera.port = static_cast<unsigned short>(url.port(0));
    // The address counts streams from 1, the channel from 0: /stream3 gives channel 2.
    camera.channel = match.captured(1).toInt() - 1;
    camera.user = parser.isSet(userOption) ? parser.value(userOption) : url.userName();
    camera.useTcp = !parser.isSet(udpOption);
    if (!camera.user.isEmpty()) {
        const QByteArray fromEnv = qgetenv("VISTREL_DEMO_PASSWORD");
        // A variable set to an empty string is not null, so it counts as an empty password and
        // nothing is asked.
        if (!fromEnv.isNull()) {
            camera.password = QString::fromUtf8(fromEnv);
        } else {
            bool ok = false;
            camera.password = QInputDialog::getText(nullptr, QStringLiteral("vistrel-demo"),
                                                    QStringLiteral("Password for %1:").arg(camera.user),
                                                    QLineEdit::Password, QString(), &ok);
            if (!ok)
                return 1;
        }
    }

    SDK_VIDEO_Init();
    int result = 0;
    {
        // The inner block ends the window's life, including the join of its stop thread, before
        // SDK_VIDEO_Cleanup runs.
        VistrelDemoWindow window(std::move(camera));
        // Ctrl+C or a termination request closes the window the normal way, stopping the session first.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
            auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
            QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
                // One byte is taken per activation; left unread, it would make the notifier fire
                // again and again.
                char byte;
                [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &byte, 1);
                window.close();
            });
            // Without the socket pair the default action stays, and Ctrl+C ends the process at
            // once.
            std::signal(SIGINT, OnTerminate);
            std::signal(SIGTERM, OnTerminate);
        }
        // Shown first, so that the layout has sized the video area before Start passes that size
        // on.
        window.show();
        window.Start();
        result = app.exec();
    }
    SDK_VIDEO_Cleanup();
    return result;
}

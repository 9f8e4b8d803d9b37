// kavix-simcam: a simulated Wi-Fi camera on 127.0.0.1 for tests and demonstrations.
#include "SimCam.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <cstdio>

namespace {
// Carries a signal from the handler to the event loop: [0] is read, [1] written.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // write may be called in a signal handler, while Qt's own functions may not, so the handler
    // does nothing more.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char **argv)
{
    // First of all, so a SIGTERM during start-up still ends it in order.
    if (pipe2(signalPipe, O_CLOEXEC) != 0)
        return 1;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Ends with the process that started it, even when that one dies without a word.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before prctl took effect sends no signal; the changed parent id gives it
    // away.
    if (getppid() != parent)
        return 1;

    QCoreApplication app(argc, argv);
    QString error;
    const auto options = SimCamOptions::parse(app.arguments().mid(1), error);
    if (!options) {
        std::fprintf(stderr, "kavix-simcam: %s\n%s", qPrintable(error), qPrintable(SimCamOptions::usage()));
        return 2;
    }

    // A byte written during start-up waits in the pipe, so the loop quits as soon as it runs.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    SimCam camera(*options);
    if (!camera.start(&error)) {
        std::fprintf(stderr, "kavix-simcam: cannot listen on 127.0.0.1:%u: %s\n", unsigned(options->port),
                     qPrintable(error));
        return 1;
    }
    // Gives the real port, also when 0 was asked. The flush matters because stdout into a pipe is
    // buffered.
    std::printf("LISTENING %u\n", unsigned(camera.port()));
    std::fflush(stdout);

    // Declared outside the block so that the notifier lives until the loop ends.
    std::unique_ptr<QSocketNotifier> stdinNotifier;
    if (options->watchStdin) {
        stdinNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(stdinNotifier.get(), &QSocketNotifier::activated, &app, [&app] {
            char buffer[256];
            // Input is read and thrown away; only end of file or an error quits.
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                app.quit();
        });
    }
    QTimer::singleShot(std::chrono::seconds(options->maxSeconds), &app, &QCoreApplication::quit);

    app.exec();
    camera.stop();
    return 0;
}

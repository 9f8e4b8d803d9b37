// lumaro-startup-thread-probe PACKAGE: reads the language package PACKAGE as the programs' start
// does, and holds the reader (a thread that has used the toolkit) at a gate until the
// application object is made: the order a loaded machine can give. Then puts an event filter
// on the application and sends an event to an object of this thread. Prints "SEEN" and exits 0
// when the filter saw it, "UNSEEN" and 1 when not, 3 when the reader did not come to the gate.
#include "EventWatch.h"
#include "LangPackage.h"
#include "StartupLanguagePackage.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <future>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumaro-startup-thread-probe PACKAGE\n");
        return 2;
    }
    static constexpr std::chrono::seconds kBound{60};
    std::promise<void> read;
    std::promise<void> appMade;
    std::future<void> readDone = read.get_future();
    std::shared_future<void> gate = appMade.get_future().share();
    const QByteArray package = argv[1];
    StartupLanguagePackage language([&read, gate, package] {
        ParseLangXml(package);
        read.set_value();
        gate.wait_for(kBound);
    });
    if (readDone.wait_for(kBound) != std::future_status::ready)
        return 3;
    QCoreApplication app(argc, argv);
    appMade.set_value();
    language.Select(QStringLiteral("1"));
    EventWatch watch(QEvent::User);
    app.installEventFilter(&watch);
    QObject target;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&target, &event);
    std::printf("%s\n", watch.Seen() ? "SEEN" : "UNSEEN");
    return watch.Seen() ? 0 : 1;
}

// New picture names asked for from several threads at once.
#include "MainWindowFixture.h"

#include <QSet>

#include <mutex>
#include <thread>
#include <vector>

namespace {

using FileNamesFromThreads = MainWindowFixture;

// Four threads ask for 25 names each, 100 in all, from one window.
TEST_F(FileNamesFromThreads, EveryNameIsUniqueAndTheLastIsOneOfThem)
{
    Quorvel &w = Make();
    std::mutex m;
    QStringList names;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                const QString name = w.NewSaveFileName();
                // The lock guards only the list; the name is asked for outside it, so that those
                // calls can overlap.
                std::lock_guard lock(m);
                names << name;
            }
        });
    for (std::thread &t : threads)
        t.join();
    const QSet<QString> unique(names.begin(), names.end());
    // A name given twice would make the set smaller than the list.
    EXPECT_EQ(unique.size(), names.size());
    EXPECT_TRUE(unique.contains(w.LastSavedFileName()));
}

} // namespace

#pragma once
// The directory page on two folders a teacher may have: the mixed folder (normal JPEGs beside
// kinds that cost time or memory) and a folder of many small pictures (hard links of a few), each
// on a page of its own: how long until its thumbnails show, the longest gap of a 5 ms GUI timer
// (the window answering), the peak resident memory, what the process keeps once the thumbnails
// settled, and how long the page (and the window, last) takes to end.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDirectoryWidget;
class QWidget;

namespace folderruns {

struct Figures
{
    double peakMb = 0;
    double keptMb = 0;
    double gapMs = 0;
    double endMs = 0;
    // Every thumbnail wanted showed, within the times the run asks for.
    bool shown = false;
};

// The page opening a folder: how long until every row whose file name starts with a prefix (all
// rows: empty) is decoded (-1: not within the bound), how many are, and the longest GUI gap.
struct PageRun
{
    double ms = -1;
    int decoded = 0;
    int wanted = 0;
    double gapMs = 0;
};

PageRun OpenFolder(QDirectoryWidget &page, const QString &folder, const QString &prefix, int expected, qint64 boundMs);

// Makes a directory page over the window (the program's main window).
using PageMaker = std::function<std::unique_ptr<QDirectoryWidget>()>;

// The mixed folder (mixedCount entries, the normal pictures' names starting with normalPrefix)
// opened on a fresh page, after the reference folder of referenceCount normal JPEGs alone on a
// page of its own: until every normal picture has its thumbnail (within the reference's time;
// a smoke run only asks that they show), then until every thumbnail settled; the page ended
// with what is left.
Figures MixedFolder(const PageMaker &makePage, const QString &reference, int referenceCount, const QString &mixed,
                    int mixedCount, const QString &normalPrefix, bool smoke);

// A folder of count small pictures (hard links of a few) opened on a fresh page: until it is
// listed and the thumbnails in sight show; then scrolled to its end, to places in between and back
// to its top, each time until the thumbnails in sight show; then the page ended.
Figures LargeFolder(const PageMaker &makePage, const QString &work, int count);

// The end of the window, timed (ms).
double EndWindow(std::unique_ptr<QWidget> window);

} // namespace folderruns

namespace folderruns {

// A work folder of count subfolders (100, each with count / 100 - 1 of its own) under a fresh
// page: from the page's making until its folder tree holds them all, the longest GUI gap and the
// peak; that page ended, then one more ended while its tree is still being read (first folders in).
Figures SubfolderTree(const PageMaker &makePage, const QString &work, int count);

} // namespace folderruns

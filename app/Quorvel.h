#pragma once

#include "QInitFileSetting.h"

#include <QDateTime>
#include <QMainWindow>
#include <QMutex>
#include <QPointer>

#include <atomic>
#include <functional>

// The main window. Its settings record is loaded before any of its widgets exist and is
// written when the window is destroyed.
class Quorvel : public QMainWindow, public QInitFileSetting
{
    Q_OBJECT
public:
    // Stores itself in `*mainWnd` (the pointer GetMainWnd returns) before building anything.
    // The pointer is atomic because camera threads read it while the window is being made.
    Quorvel(std::atomic<Quorvel *> *mainWnd, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~Quorvel() override;

    // Set once the program is ending; camera frames are dropped from then on.
    std::atomic<bool> exiting{false};

    // Picture format index (0..7) of new file names.
    int imageFormat = 0;

    // The folder pictures are saved into ("/Picture/Path").
    QString WorkFolder() const;

    // A new picture name in the work folder, which is made when missing:
    // "<folder>/yyyy-MM-dd_hhmmss.<format name>". A name whose file already exists (a
    // second name within the same second) gets "_001", "_002", ... before the point, so no
    // file is overwritten and the folder's name order stays the order of the requests.
    // Remembered as the last saved file. Any thread.
    QString NewSaveFileName();
    // "JPG", "BMP", "PNG", "TIF", "TGA", "PCX", "RAS", "GIF"; others "JPG".
    static QString GetFormatName(int index);
    // The clock of new file names (tests); null restores the system clock.
    void SetNameClock(std::function<QDateTime()> clock);

    // The annotation input layer, once the annotation tools exist; ResetMarkTool hides it.
    void SetMarkInputLayer(QWidget *layer);
    void ResetMarkTool();

public slots:
    // 1 ends the program; other values do nothing here.
    void ExitSoft(int n);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::atomic<Quorvel *> *m_mainWndSlot = nullptr;
    QMutex m_nameMutex;
    std::function<QDateTime()> m_nameClock;
    QPointer<QWidget> m_markInputLayer;
};

// The one main window; null until its constructor has run and again after its destructor.
Quorvel *GetMainWnd();
// Where the program's main window registers itself (pass to the constructor).
std::atomic<Quorvel *> *MainWndSlot();

#pragma once

#include "QInitFileSetting.h"

#include <QMainWindow>

#include <atomic>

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

public slots:
    // 1 ends the program; other values do nothing here.
    void ExitSoft(int n);

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The one main window; null until its constructor has run.
Quorvel *GetMainWnd();

#pragma once
// The USB program's text recognition press, as a teacher makes it: the main window over a demo
// camera that films a picture, the video page's OCR command, the save dialog answered at once,
// through to the message that names the document. Times each step from the press.
// Threads: GUI thread; the stamps are written by the camera and recognition threads too.
#include "FakeUiServices.h"

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>

class OvInterface;
class Quorvel;

class ProgramPress : public FakeUiServices
{
public:
    // ms from the press; -1 for a step not reached.
    struct Times {
        double captured = -1;   // the picture written to its scratch file (camera thread)
        double asked = -1;      // the save dialog asked for the document's name
        double started = -1;    // the recognizer's first percentage: the page prepared, its layout found
        double recognised = -1; // the recognizer's end
        double told = -1;       // the message naming the saved document (the press's end)
        double cpu = 0;         // CPU of the whole process over the press, ms
        double idleCpuPerMs = 0; // CPU of the live view alone per ms of wall time, before the press
        QString message;
    };

    // Films picture with the demo camera the environment names (OV_DEMO_CAMERAS); languageMask:
    // the recognition languages, loaded before the press as after the program's start.
    ProgramPress(const QString &picture, int languageMask);
    ~ProgramPress() override;

    // Waits for the window's live picture and the recognizer; false when either did not come.
    bool Ready(std::chrono::milliseconds bound);
    Times Press(std::chrono::milliseconds bound);
    // The picture the press recognised (its scratch file).
    QString ScratchPicture() const;

    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                            QString *selectedFilter = nullptr) override;

private:
    double Since() const;
    void Stamp(std::atomic<double> &at) const;

    QTemporaryDir m_folder;
    std::unique_ptr<OvInterface> m_ov;
    std::atomic<Quorvel *> m_slot{nullptr};
    std::unique_ptr<Quorvel> m_window;
    std::chrono::steady_clock::time_point m_pressed;
    std::atomic<bool> m_pressing{false};
    std::atomic<double> m_captured{-1}, m_asked{-1}, m_started{-1}, m_recognised{-1}, m_told{-1};
    QString m_message;
};

#pragma once
// The text recognition's progress dialog and its outcome: the dialog shows from the first
// progress report of a run, the device interface learns whether it shows, and the end of a
// run closes it, saves the result through the device interface and tells it. GUI thread.
#include <memory>

class OvInterface;
class QProgressDialog;

class OcrProgressReport
{
public:
    // ov: the device interface whose recognitions are reported; it outlives the report.
    explicit OcrProgressReport(OvInterface &ov);
    ~OcrProgressReport();

    QProgressDialog *Dialog() const { return m_dialog.get(); }
    // A progress report of the running recognition (0..100).
    void Progress(int value);
    // The run ended: 0 done (the result is saved and told), -1 failed (told), anything else
    // cancelled. Languages of languageMask without installed data are told as well.
    void Finished(int ret, int languageMask);
    // Each language of languageMask the library has no data for is told once.
    void TellMissingLanguages(int languageMask);

private:
    OvInterface &m_ov;
    std::unique_ptr<QProgressDialog> m_dialog;
    // The progress shown for the current run (mirrored into the device interface), and
    // whether the last run has finished: reports after that are late and dropped.
    int m_shown = 0;
    bool m_finished = false;
    int m_missingTold = 0; // language bits already told as not installed
};

/*
 * Carries the device interface's questions, device events and recording messages to the main
 * window. A button command is queued to the window's thread; the other calls run at once on the
 * caller's thread, so those that show a box belong on the GUI thread. The assistant camera is
 * remembered here so that it is known even while its window does not exist.
 */
#include "QuorvelHost.h"

#include "FailureTexts.h"
#include "LangPackage.h"
#include "QAboutDialog.h"
#include "QAssisDevWidget.h"
#include "Quorvel.h"
#include "QVideoWidget.h"
#include "UiServices.h"
#include "WindowParts.h"

#include <QMetaObject>

QuorvelHost::QuorvelHost(Quorvel &window, const WindowParts &parts)
    : m_window(window)
    , m_parts(parts)
{
}

// Defined here because QAboutDialog is only declared in the header, and unique_ptr needs the
// complete type to delete the box.
QuorvelHost::~QuorvelHost() = default;

void QuorvelHost::PictureTookName(const QString &asked, const QString &taken)
{
    m_window.SavedFileTookName(asked, taken);
}

QString QuorvelHost::NewSaveFileName()
{
    return m_window.NewSaveFileName();
}

int QuorvelHost::ocrLanguageMask() const { return m_window.Values().ocrLanguageMask.load(); }
// Hands out the window's own lock, not a copy, so that all who take it exclude each other.
QReadWriteLock &QuorvelHost::captureLock() { return m_window.EditValues().captureLock; }
// Device events are the program's: its strategy answers them.
void QuorvelHost::HandleAddDev(const QString &modelId) { m_window.Strategy().HandleAddDev(modelId); }
void QuorvelHost::HandleDeleteDve(const QString &modelId, bool recordingGoesOn)
{
    m_window.Strategy().HandleDeleteDve(modelId, recordingGoesOn);
}
void QuorvelHost::SetVideoSizeField(int sizeIndex) { m_window.videoSize = sizeIndex; }
void QuorvelHost::SetVideoOutPicField(int outputType) { m_window.videoOutPic = outputType; }

void QuorvelHost::PostBtClick(int commandId)
{
    // Queued, so this returns before the command runs, even when called on the GUI thread. The
    // page is looked up only when the command runs, which covers a page that is made or goes away
    // in between. Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(
        &m_window,
        [parts = &m_parts, commandId] {
            if (QVideoWidget *page = parts->VideoPage())
                page->HandleBtnInd(commandId);
        },
        Qt::QueuedConnection);
}

// The assistant window's camera when the window exists: the facade drops it on unplug
// (before deleting it) and hands the window the new object when it comes back.
QCamaraDevice *QuorvelHost::AssistCamera() const
{
    const QAssisDevWidget *assist = m_parts.AssistWindow();
    // An existing window decides alone: if its camera is null the result is null, whatever is
    // stored here.
    return assist ? assist->GetCamera() : m_assistCamera;
}

void QuorvelHost::SetAssistCamera(QCamaraDevice *device)
{
    // Stored even when the window takes it too, so the answer stays right after that window
    // closes. Null clears both; the device is not owned here.
    m_assistCamera = device;
    if (QAssisDevWidget *assist = m_parts.AssistWindow())
        assist->SetCamera(device);
}

void QuorvelHost::RecordCannotStart(const QString &path, RecordStartCause cause)
{
    UiServices::instance().information(nullptr, GetLangString("STRING_TITLE"), RecordCannotStartText(path, cause),
                                       QMessageBox::Ok, QMessageBox::Ok);
}

void QuorvelHost::RecordStopped(int failure, const QString &path)
{
    UiServices::instance().information(nullptr, GetLangString("STRING_TITLE"), RecordStoppedText(failure, path));
}

void QuorvelHost::RecordSaved(const QString &path)
{
    // show() returns at once, so the box must be a member to outlive this call. The assignment
    // deletes the box of the previous recording, leaving one at most.
    m_recordBox = std::make_unique<QAboutDialog>(nullptr, GetLangString("STRING_FileSaveTo") + path);
    m_recordBox->setModal(true);
    m_recordBox->show();
}

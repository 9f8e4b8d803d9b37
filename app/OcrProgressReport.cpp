#include "OcrProgressReport.h"

#include "FailureTexts.h"
#include "LangPackage.h"
#include "OvInterface.h"
#include "QSettingsDialog.h"
#include "UiServices.h"

#include <QFileInfo>
#include <QProgressDialog>

#include "ovr.h"

namespace {

QString OcrFailedText()
{
    return GetLangString(QStringLiteral("STRING_OCR")) + GetLangString(QStringLiteral("STRING_Error"));
}

// What the user is told of a recognition that ended well, once its document is saved.
QString OcrResultText(OvInterface &ov)
{
    const QString path = ov.GetOcrOutputPath();
    switch (ov.SaveOcrResult()) {
    case OcrSaveOutcome::Saved:
        return GetLangString(QStringLiteral("STRING_OCRPath")) + path;
    case OcrSaveOutcome::NoText:
        return GetLangString(QStringLiteral("STRING_OcrNoText"));
    case OcrSaveOutcome::DiskFull:
        return OcrDiskFullText(QFileInfo(path).absolutePath());
    case OcrSaveOutcome::NotWritten:
        break;
    }
    return path.isEmpty() ? OcrFailedText() : OcrCannotSaveText(path);
}

} // namespace

OcrProgressReport::OcrProgressReport(OvInterface &ov)
    : m_ov(ov)
    , m_dialog(std::make_unique<QProgressDialog>(nullptr))
{
    m_dialog->resize(200, 80);
    m_dialog->setWindowTitle(GetLangString(QStringLiteral("STRING_OCR")));
    m_dialog->setLabelText(GetLangString(QStringLiteral("STRING_RuningOcr")));
    m_dialog->setCancelButtonText(GetLangString(QStringLiteral("STRING_Cancel")));
    m_dialog->setRange(0, 100);
    // A fresh progress dialog shows itself after its minimum duration; it waits for the
    // first progress report instead.
    m_dialog->reset();
    m_dialog->hide();
}

OcrProgressReport::~OcrProgressReport() = default;

void OcrProgressReport::Progress(int value)
{
    if (m_finished) {
        // A report after its run's finish must not bring the dialog back; a new run is one
        // the device interface has running.
        if (!m_ov.IsOcrRunning())
            return;
        m_finished = false;
    }
    if (m_shown == 0) {
        m_shown = 1;
        m_ov.SetOcrDialogShown(1);
        m_dialog->setValue(0);
        m_dialog->show();
    } else {
        m_dialog->setValue(value);
    }
}

void OcrProgressReport::Finished(int ret, int languageMask)
{
    m_shown = 0;
    m_finished = true;
    m_ov.SetOcrDialogShown(0);
    // reset() too: a hidden progress dialog would otherwise show itself again.
    m_dialog->reset();
    m_dialog->hide();
    TellMissingLanguages(languageMask);
    if (ret != 0 && ret != -1)
        return;
    UiServices::instance().programMessage(QMessageBox::Information, nullptr,
                                          ret == 0 ? OcrResultText(m_ov) : OcrFailedText());
}

void OcrProgressReport::TellMissingLanguages(int languageMask)
{
    // The library only logs a skipped language; the teacher hears of each one once.
    const int missing = languageMask & ~ovrGetInstalledOcrLanguages() & 0xFFF & ~m_missingTold;
    if (!missing)
        return;
    m_missingTold |= missing;
    QStringList names;
    for (int i = 0; i < QSettingsDialog::kOcrLanguageCount; ++i)
        if (missing & (1 << i))
            names << GetLangString(QSettingsDialog::OcrLanguageKey(i));
    UiServices::instance().information(nullptr, GetLangString(QStringLiteral("STRING_TITLE")),
                                       names.join(QStringLiteral(", ")) + u' '
                                           + GetLangString(QStringLiteral("STRING_OcrDataMissing")));
}

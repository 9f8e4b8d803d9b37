// The main window's OCR progress and result, barcode reading of the live picture and the
// desktop capture.
#include "Quorvel.h"

#include "BarcodeReader.h"
#include "DesktopCapture.h"
#include "OcrProgressReport.h"
#include "OvInterface.h"
#include "QAboutDialog.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"

void Quorvel::HanleOcrValue(int, int ret) { m_ocr->Progress(ret); }
// The language mask is read when the result arrives, so a mask changed during the recognition is
// the one passed on.
void Quorvel::HandleSaveOcr(int ret) { m_ocr->Finished(ret, m_values.ocrLanguageMask.load()); }

void Quorvel::ShowDeviceMessage(const QString &text)
{
    // Deleting null does nothing, so the first message takes the same path. The old box has no
    // parent to delete it and would leak if the pointer were just overwritten.
    delete deviceMessageBox;
    deviceMessageBox = new QAboutDialog(nullptr, text);
    deviceMessageBox->setWindowModality(Qt::ApplicationModal);
    deviceMessageBox->show();
}

void Quorvel::slot_barcode()
{
    if (!m_ov.IsMainCameraOpen() || !mainWidget)
        return;
    BarcodeReader::Read(*this, mainWidget->videoPage->GetVideoShow()->rect(),
                        [this](const QString &text) { ShowDeviceMessage(text); });
}

void Quorvel::slot_scan2()
{
    // The capture comes first in the condition, so it is made even before the pages exist; the
    // video page hears only of a save that succeeded.
    if (DesktopCapture::Save([this] { return NewSaveFileName(); }, this) && mainWidget && mainWidget->videoPage)
        mainWidget->videoPage->HandleScanFinished();
}

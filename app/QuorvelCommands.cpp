// The main window's OCR progress and result, barcode reading of the live picture and the
// desktop capture.
#include "Quorvel.h"

#include "CamImageConvert.h"
#include "FailureTexts.h"
#include "LangPackage.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "ScratchFile.h"
#include "QAboutDialog.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "ShellOpen.h"
#include "UiServices.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QProgressDialog>
#include <QScreen>
#include <QUrl>

#include "ov.h"
#include "ovr.h"

namespace {

// The longest text a QR code holds (7089 digits) and the terminating zero.
constexpr int kBarcodeCapacity = 7089 + 1;

QByteArray localPath(const QString &path)
{
    return path.toUtf8();
}

// Only web links are handed to the desktop: a file: or custom-scheme link could start
// local programs.
bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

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

// ---------------------------------------------------------------- OCR

void Quorvel::HanleOcrValue(int, int ret)
{
    if (!ocrProgress)
        return;
    OvInterface *ov = GetOvInterface();
    if (m_ocrFinished) {
        // A report after its run's finish must not bring the dialog back; a new run is one
        // the device interface has running.
        if (!ov || !ov->IsOcrRunning())
            return;
        m_ocrFinished = false;
    }
    if (m_ocrShown == 0) {
        m_ocrShown = 1;
        if (ov)
            ov->SetOcrDialogShown(1);
        ocrProgress->setValue(0);
        ocrProgress->show();
    } else {
        ocrProgress->setValue(ret);
    }
}

void Quorvel::HandleSaveOcr(int ret)
{
    OvInterface *ov = GetOvInterface();
    m_ocrShown = 0;
    m_ocrFinished = true;
    if (ov)
        ov->SetOcrDialogShown(0);
    if (ocrProgress) {
        // reset() too: a hidden progress dialog would otherwise show itself again.
        ocrProgress->reset();
        ocrProgress->hide();
    }
    TellMissingOcrLanguages();
    if (ret != 0 && ret != -1)
        return;
    UiServices::instance().programMessage(QMessageBox::Information, nullptr,
                                          ret == 0 && ov ? OcrResultText(*ov) : OcrFailedText());
}

// ---------------------------------------------------------------- barcode

void Quorvel::ShowDeviceMessage(const QString &text)
{
    delete deviceMessageBox;
    deviceMessageBox = new QAboutDialog(nullptr, text);
    deviceMessageBox->setWindowModality(Qt::ApplicationModal);
    deviceMessageBox->show();
}

void Quorvel::slot_barcode()
{
    OvInterface *ov = GetOvInterface();
    if (!ov || !ov->IsMainCameraOpen() || !mainWidget)
        return;
    const QRect r = mainWidget->videoPage->GetVideoShow()->rect();
    // The grab shows the camera picture with the teacher's marks: private, and gone when done.
    ScratchFile scratch(ProgramPaths::DataFolder(), QStringLiteral("2222.jpg"));
    UiServices &ui = UiServices::instance();
    for (int attempt = 0; attempt < 2; ++attempt) {
        ui.sleep(std::chrono::milliseconds(200));
        const QPixmap picture = grab(QRect(0, 0, width(), height()));
        if (scratch.write([&](QIODevice &file) { return picture.save(&file, "JPG"); })) {
            CamImage image = ovLoadImage(localPath(scratch.path()).constData(), 0);
            if (image != 0) {
                const int region[4] = {r.left(), r.top(), r.width(), r.height()};
                if (ovrDiscernBarcode(image, region) >= 0) {
                    const int count = ovrGetBarcodeCount();
                    if (count < 0) {
                        ovReleaseImage(image);
                        continue;
                    }
                    std::u16string buffer(size_t(kBarcodeCapacity), u'\0');
                    for (int j = 0; j < count; ++j) {
                        buffer.assign(size_t(kBarcodeCapacity), u'\0');
                        if (ovrGetBarcodeData(j, buffer.data(), kBarcodeCapacity) < 0)
                            continue;
                        const QString text = QString::fromUtf16(buffer.c_str());
                        const QUrl url(text, QUrl::StrictMode);
                        if (!isWebLink(url) || !ShellOpen::Open(url))
                            ShowDeviceMessage(QString::fromUtf8("打开条码失败，条码不是网页链接！"));
                        QGuiApplication::clipboard()->setText(text);
                    }
                    ovReleaseImage(image);
                    return;
                }
                ovReleaseImage(image);
            }
        }
        ui.sleep(std::chrono::milliseconds(100));
    }
    ShowDeviceMessage(QString::fromUtf8("识别条码失败，请重试！"));
}

// ---------------------------------------------------------------- desktop capture

void Quorvel::slot_scan2()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->geometry();
    const QPixmap picture = screen->grabWindow(0, 0, 0, desktop.width() - 188, desktop.height() - 103);
    if (picture.isNull()) {
        ovWriteInfo(2, "%s", "desktop capture: nothing grabbed");
        return;
    }
    QString name = NewSaveFileName();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The snapshots' writer: the format follows the name's extension.
    CamImage image = QPixmapToCamImage(picture);
    const int saved = image != 0 ? ovSaveImage(image, localPath(name).constData(), 0) : -1;
    if (image != 0)
        ovReleaseImage(image);
    if (saved != 0) {
        ovWriteInfo(2, "desktop capture not saved: %s", localPath(name).constData());
        UiServices::instance().critical(this, GetLangString(QStringLiteral("STRING_TITLE")),
                                        SnapshotCannotSaveText(QFileInfo(name).absolutePath()));
        return;
    }
    if (mainWidget && mainWidget->videoPage)
        mainWidget->videoPage->HandleScanFinished();
}

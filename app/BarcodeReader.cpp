#include "BarcodeReader.h"

#include "ProgramPaths.h"
#include "ScratchFile.h"
#include "ShellOpen.h"
#include "UiServices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include "ov.h"
#include "ovr.h"

#include <string>

namespace {

// The longest text a QR code holds (7089 digits) and the terminating zero.
constexpr int kBarcodeCapacity = 7089 + 1;

// Only web links are handed to the desktop: a file: or custom-scheme link could start
// local programs.
bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

enum class Outcome { Read, Uncounted, NotFound };

// Every code found in the picture goes to the clipboard, a web link to the browser.
Outcome readCodes(CamImage image, const int region[4], const std::function<void(const QString &)> &tell)
{
    if (ovrDiscernBarcode(image, region) < 0)
        return Outcome::NotFound;
    const int count = ovrGetBarcodeCount();
    if (count < 0)
        return Outcome::Uncounted;
    std::u16string buffer(size_t(kBarcodeCapacity), u'\0');
    for (int j = 0; j < count; ++j) {
        buffer.assign(size_t(kBarcodeCapacity), u'\0');
        if (ovrGetBarcodeData(j, buffer.data(), kBarcodeCapacity) < 0)
            continue;
        const QString text = QString::fromUtf16(buffer.c_str());
        const QUrl url(text, QUrl::StrictMode);
        if (!isWebLink(url) || !ShellOpen::Open(url))
            tell(QString::fromUtf8("打开条码失败，条码不是网页链接！"));
        QGuiApplication::clipboard()->setText(text);
    }
    return Outcome::Read;
}

} // namespace

void BarcodeReader::Read(QWidget &window, const QRect &region, const std::function<void(const QString &)> &tell)
{
    // The grab shows the camera picture with the teacher's marks: private, and gone when done.
    ScratchFile scratch(ProgramPaths::DataFolder(), QStringLiteral("2222.jpg"));
    UiServices &ui = UiServices::instance();
    for (int attempt = 0; attempt < 2; ++attempt) {
        ui.sleep(std::chrono::milliseconds(200));
        const QPixmap picture = window.grab(QRect(0, 0, window.width(), window.height()));
        if (scratch.write([&](QIODevice &file) { return picture.save(&file, "JPG"); })) {
            CamImage image = ovLoadImage(scratch.path().toUtf8().constData(), 0);
            if (image != 0) {
                const int r[4] = {region.left(), region.top(), region.width(), region.height()};
                const Outcome outcome = readCodes(image, r, tell);
                ovReleaseImage(image);
                if (outcome == Outcome::Read)
                    return;
                if (outcome == Outcome::Uncounted)
                    continue;
            }
        }
        ui.sleep(std::chrono::milliseconds(100));
    }
    tell(QString::fromUtf8("识别条码失败，请重试！"));
}

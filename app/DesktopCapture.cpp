/*
 * Grabs the primary screen less a strip at its right and bottom, converts the picture to a camera
 * library image and has that written under the caller's name. The image is released before the
 * result is looked at, so success and failure both free it.
 */
#include "DesktopCapture.h"

#include "CamImageConvert.h"
#include "FailureTexts.h"
#include "LangPackage.h"
#include "UiServices.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "ov.h"

bool DesktopCapture::Save(const std::function<QString()> &newName, QWidget *parent)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect desktop = screen->geometry();
    // Window 0 means the whole screen; a 1920 x 1080 one gives a picture of 1732 x 977.
    const QPixmap picture = screen->grabWindow(0, 0, 0, desktop.width() - 188, desktop.height() - 103);
    if (picture.isNull()) {
        ovWriteInfo(2, "%s", "desktop capture: nothing grabbed");
        return false;
    }
    QString name = newName();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QByteArray path = name.toUtf8();
    // The snapshots' writer: the format follows the name's extension.
    // Its name was chosen as free: it replaces nothing.
    CamImage image = QPixmapToCamImage(picture);
    // A failed conversion counts as -1, so it is logged and told like a failed write; only 0 means
    // saved.
    const int saved = image != 0 ? SaveNewCamImage(image, name) : -1;
    if (image != 0)
        ovReleaseImage(image);
    if (saved != 0) {
        ovWriteInfo(2, "desktop capture not saved: %s (%s)", path.constData(), SaveResultText(saved));
        UiServices::instance().critical(parent, GetLangString(QStringLiteral("STRING_TITLE")),
                                        SnapshotCannotSaveText(QFileInfo(name).absolutePath(), SaveRefusalOf(saved)));
        return false;
    }
    return true;
}

/*
 * Routes the program's message boxes through one replaceable object. The warning, information and
 * critical calls meet in notice, which chooses between a captioned box and a standard one, while
 * question goes straight to message. Callers reach the object through instance(), which prefers
 * one set by setInstance over the built-in Qt implementation.
 */
#include "UiServices.h"

#include "BuildTraits.h"
#include "LangPackage.h"
#include "QtUiServices.h"

namespace {
// Not owned; null means that the built-in services are used.
UiServices *installed = nullptr;
}

UiServices::~UiServices() = default;

QMessageBox::StandardButton UiServices::warning(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return notice(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton UiServices::notice(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    // A box that only tells something has the program's own button where its traits say so.
    if (buttons == QMessageBox::Ok && BuildTraits::current().captionedBoxes) {
        // Taken only when Ok is the sole button: Ok | Cancel needs a real answer and goes to
        // message. Here defaultButton is ignored, and Ok is returned however the box was closed.
        captionedMessage(icon, parent, title, text, GetLangString(QStringLiteral("STRING_MakeSure")));
        return QMessageBox::Ok;
    }
    return message(icon, parent, title, text, buttons, defaultButton);
}

void UiServices::programMessage(QMessageBox::Icon icon, QWidget *parent, const QString &text)
{
    // Passing Ok alone keeps the captioned form possible; the result is dropped because there is
    // nothing to choose.
    notice(icon, parent, GetLangString(QStringLiteral("STRING_TITLE")), text, QMessageBox::Ok, QMessageBox::NoButton);
}

QMessageBox::StandardButton UiServices::information(QWidget *parent, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return notice(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton UiServices::question(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    // Bypasses notice, so a question keeps its standard buttons even where the traits ask for
    // captioned boxes.
    return message(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton UiServices::critical(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return notice(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

UiServices &UiServices::instance()
{
    if (installed)
        return *installed;
    // Built on the first call that finds nothing installed, then kept until the program ends.
    static QtUiServices qtServices;
    return qtServices;
}

void UiServices::setInstance(UiServices *services)
{
    // The caller keeps ownership, so the object must live until it is replaced or reset with null.
    // References that instance() returned earlier still point to the previous object.
    installed = services;
}

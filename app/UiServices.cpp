/*
 * Routes message boxes and save dialogs through one replaceable object, so callers need not know
 * whether Qt's dialogs or a substitute answers. The four message functions differ just in the icon
 * they pass to message(), and instance() picks the installed object or a shared Qt one.
 */
#include "UiServices.h"

#include "QtUiServices.h"

#include <QRegularExpression>

namespace {
// Not owned; null selects the Qt services.
UiServices *installed = nullptr;
}

UiServices::~UiServices() = default;

QMessageBox::StandardButton UiServices::warning(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    // A replacement that handles message() thereby covers all four kinds of box.
    return message(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton UiServices::information(QWidget *parent, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return message(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton UiServices::question(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return message(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton UiServices::critical(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return message(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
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
    // The caller keeps ownership and must pass null or another object before destroying this one.
    // Null brings the Qt services back.
    installed = services;
}

QString UiServices::getSaveFileNameAndFilter(QWidget *parent, const QString &caption, const QString &dir,
                                             const QString &filter, QString *selectedFilter)
{
    // The dialog returns just a name, so the filter is worked out from the name's ending.
    const QString name = getSaveFileName(parent, caption, dir, filter);
    if (selectedFilter) {
        // The first filter is the default and stays if none matches, as with an empty name. An
        // empty filter string gives an empty result.
        const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        *selectedFilter = filters.isEmpty() ? QString() : filters.first();
        for (const QString &f : filters) {
            // Captures the first extension in the filter, so "JPEG (*.jpg)" gives ".jpg". With
            // "PNG (*.png);;JPEG (*.jpg)" and "a.jpg", the default PNG is replaced by JPEG. The
            // comparison is case-sensitive.
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*(\\.[^)\\s]+)")).match(f);
            if (m.hasMatch() && name.endsWith(m.captured(1))) {
                *selectedFilter = f;
                // The earliest matching filter wins when two share an extension.
                break;
            }
        }
    }
    return name;
}

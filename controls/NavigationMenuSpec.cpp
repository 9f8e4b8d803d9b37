/*
 * Fills in the menu entries of one program's wheel and nothing else, so every other setting keeps
 * the default value declared in the struct.
 */
#include "NavigationMenuSpec.h"

#include "QNavigationWidget.h"

NavigationMenuSpec NavigationMenuSpec::usb()
{
    using N = QNavigationWidget;
    NavigationMenuSpec spec;
    spec.entries = {N::RecordScreen, N::RecordVideo,   Separator,    AssistPreviewWhenPresent,
                    N::MoreScan,     N::RecognScan,    Separator,    N::AutoExposureAct,
                    N::AutoFocusAct, LanguageMenu,     Separator,    N::Setting,
                    N::SkevraAct,    N::Barcode,       N::FindError, N::Exit};
    return spec;
}

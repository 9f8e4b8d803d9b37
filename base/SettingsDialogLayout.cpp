/*
 * Supplies two fixed sets of positions and switches for the settings dialog, one for each program
 * variant.
 */
#include "SettingsDialogLayout.h"

SettingsDialogLayout SettingsDialogLayout::usb()
{
    // Values fill the fields in declaration order, so reordering the struct's rectangles would
    // misplace groups without a compile error. The folder group ends at y 140, leaving 55 pixels
    // before the colour group at 195.
    return SettingsDialogLayout{QRect(30, 10, 340, 60),  QRect(35, 25, 95, 35),   QRect(115, 20, 190, 28),
                                QRect(30, 75, 340, 65),  QRect(30, 195, 340, 55), QRect(30, 260, 340, 135),
                                QRect(30, 405, 340, 55), QPoint(30, 470),         true,
                                false,                   true};
}

SettingsDialogLayout SettingsDialogLayout::wifi()
{
    // No behaviour rows: the format and folder groups take their place.
    return SettingsDialogLayout{QRect(30, 10, 340, 80),  QRect(35, 25, 95, 40),   QRect(115, 30, 190, 28),
                                QRect(30, 100, 340, 85), QRect(30, 195, 340, 55), QRect(30, 260, 340, 135),
                                QRect(30, 405, 340, 55), QPoint(30, 470),         false,
                                true,                    false};
}

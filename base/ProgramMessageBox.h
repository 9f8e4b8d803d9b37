// The toolkit message box every box of the program is (QtUiServices builds them all here). Its
// text wraps within the screen, a long path included, so the box stays on the screen (the
// toolkit keeps a dialog inside the work area); it stands above the program's floating toolbars
// (they stay on top of other windows), so no toolbar covers its buttons.
#pragma once

#include <QMessageBox>

class ProgramMessageBox : public QMessageBox
{
public:
    ProgramMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent);

    // Qt's standard buttons; the default one as QMessageBox's static functions choose it (the
    // one asked for, else the first that accepts).
    void AddStandardButtons(StandardButtons buttons, StandardButton defaultButton);
    // Runs the box modally: the standard button that closed it, Cancel when none did.
    StandardButton Run();
};

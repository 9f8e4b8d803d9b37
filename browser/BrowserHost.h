#pragma once

#include <QRect>
#include <QString>

class QWidget;

// The main-window services the picture viewer and the directory page use, handed to them
// when they are made. GUI thread only.
class BrowserHost
{
public:
    virtual ~BrowserHost() = default;

    // The window the full-screen viewer is made a child of.
    virtual QWidget *ViewerParent() const = 0;
    // The folder pictures are saved into.
    virtual QString WorkFolder() const = 0;
    // The language index of the settings ("/system/lanuage").
    virtual int LanguageIndex() const = 0;
    // A new, unused picture name in the work folder.
    virtual QString NewSaveFileName() = 0;
    // The annotation tool back to select.
    virtual void ResetMarkTool() = 0;
    // The navigation wheel and its annotation toolbar stay above the viewer.
    virtual void KeepToolbarsOnTop() = 0;
    // Where the annotation toolbar lies on the screen while it is open, so the viewer keeps its
    // buttons clear of it; empty where there is none.
    virtual QRect PaletteArea() const { return {}; }
    // Starts the recognition of the picture file `picture` into `document`.
    virtual void RecognizeFile(const QString &document, const QString &picture) = 0;
};

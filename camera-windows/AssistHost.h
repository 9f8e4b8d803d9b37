#pragma once
// What the assistant-camera window needs of the main window.
#include <QString>

class QWidget;

class AssistHost
{
public:
    virtual ~AssistHost() = default;
    // The settings' picture folder and the picture format's name ("JPG").
    virtual QString PictureFolder() const = 0;
    virtual QString FormatName() const = 0;
    // Whether a comparison pane shows a camera of this model id.
    virtual bool PaneShowsModel(const QString &modelId) const = 0;
    // Parent and centre of the snapshot tip; null for none.
    virtual QWidget *MainWindow() const = 0;
};

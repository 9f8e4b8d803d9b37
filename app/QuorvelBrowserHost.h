#pragma once
// The main window as the picture viewer's and the directory page's host.
#include "BrowserHost.h"

class Quorvel;
class WindowParts;

class QuorvelBrowserHost : public BrowserHost
{
public:
    QuorvelBrowserHost(Quorvel &window, const WindowParts &parts)
        : m_window(window)
        , m_parts(parts)
    {
    }

    QWidget *ViewerParent() const override;
    QString WorkFolder() const override;
    int LanguageIndex() const override;
    QString NewSaveFileName() override;
    void ResetMarkTool() override;
    void KeepToolbarsOnTop() override;

private:
    Quorvel &m_window;
    const WindowParts &m_parts;
};

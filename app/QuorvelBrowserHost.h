/*
 * Holds references to the window, the device interface and the parts set, owns none of them, and
 * so must not be used after they are gone.
 */
#pragma once
// The main window as the picture viewer's and the directory page's host.
#include "BrowserHost.h"

class OvInterface;
class Quorvel;
class WindowParts;

class QuorvelBrowserHost : public BrowserHost
{
public:
    QuorvelBrowserHost(Quorvel &window, OvInterface &ov, const WindowParts &parts)
        : m_window(window)
        , m_ov(ov)
        , m_parts(parts)
    {
    }

    QWidget *ViewerParent() const override;
    QString WorkFolder() const override;
    int LanguageIndex() const override;
    QString NewSaveFileName() override;
    void ResetMarkTool() override;
    void KeepToolbarsOnTop() override;
    QRect PaletteArea() const override;
    void RecognizeFile(const QString &document, const QString &picture) override;

private:
    Quorvel &m_window;
    OvInterface &m_ov;
    // Asked again at each call rather than copied, since the wheel and the screen layers are null
    // until made.
    const WindowParts &m_parts;
};

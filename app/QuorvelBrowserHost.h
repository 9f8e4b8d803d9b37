#pragma once
// The main window as the picture viewer's and the directory page's host.
#include "BrowserHost.h"

#include <QPointer>

class QNavigationWidget;
class Quorvel;

class QuorvelBrowserHost : public BrowserHost
{
public:
    explicit QuorvelBrowserHost(Quorvel &window)
        : m_window(window)
    {
    }

    QWidget *ViewerParent() const override;
    QString WorkFolder() const override;
    int LanguageIndex() const override;
    QString NewSaveFileName() override;
    void ResetMarkTool() override;
    void KeepToolbarsOnTop() override;
    void RecognizeFile(const QString &document, const QString &picture) override;

    // The wheel it keeps on top, once it exists.
    void SetWheel(QNavigationWidget *wheel);

private:
    Quorvel &m_window;
    QPointer<QNavigationWidget> m_wheel;
};

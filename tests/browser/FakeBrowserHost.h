#pragma once

#include "BrowserHost.h"
#include "PictureNamer.h"

#include <QDir>
#include <QPair>
#include <QStringList>
#include <QWidget>

// The main window's part for the viewer and the directory page: a work folder, picture
// names from a fixed clock, and a record of what was asked of it.
class FakeBrowserHost : public BrowserHost
{
public:
    explicit FakeBrowserHost(QWidget *viewerParent)
        : m_parent(viewerParent)
    {
        m_names.SetClock([] { return QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)); });
    }

    QWidget *ViewerParent() const override { return m_parent; }
    QString WorkFolder() const override { return QDir::cleanPath(workFolder); }
    int LanguageIndex() const override { return language; }
    // PNG: tiles compare pixel for pixel.
    QString NewSaveFileName() override { return m_names.NewName(WorkFolder(), QStringLiteral("PNG")); }
    void ResetMarkTool() override { ++markToolResets; }
    void KeepToolbarsOnTop() override { ++toolbarRaises; }
    void RecognizeFile(const QString &document, const QString &picture) override
    {
        recognitions.append({document, picture});
    }

    QString workFolder;
    int language = 0;
    int markToolResets = 0;
    int toolbarRaises = 0;
    // (document, picture) of each recognition asked for.
    QList<QPair<QString, QString>> recognitions;

private:
    QWidget *m_parent;
    QString m_lastName;
    PictureNamer m_names{m_lastName};
};

#pragma once

#include <QIcon>
#include <QTreeWidget>

#include <functional>

class BrowserHost;
class QAction;
class QMenu;
namespace lumaro { class QInputDialog; }

// The work folder and its subfolders. Every item's whatsThis holds its folder relative to
// the work folder: empty for the top item, "a" and "a/b" below it.
class QDirTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    // Runs the name dialog and returns its result (1 OK, 0 Cancel). Tests install one that
    // types and clicks instead of waiting on a modal window.
    using DialogRunner = std::function<int(lumaro::QInputDialog *)>;

    // The host gives the work folder; it outlives the tree.
    explicit QDirTreeWidget(const BrowserHost &host, QWidget *parent = nullptr);

    void retranslateMenu();
    // Expands the item whose folder is `path` (the first in tree order).
    void expandPath(const QString &path);
    // The page clears the tree; the item chosen last must not outlive it.
    void forgetCurrentItem() { m_current = nullptr; }

    // The folder of `item`: work folder + "/" + its whatsThis, cleaned.
    QString folderOf(const QTreeWidgetItem *item) const;
    QString workFolder() const;

    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }
    lumaro::QInputDialog *nameDialog() const { return m_dialog; }
    QMenu *menu() const { return m_menu; }
    QTreeWidgetItem *chosenItem() const { return m_current; }

signals:
    void CurFolderChangedSignal(const QString &folder);

public slots:
    void onCreateDir();
    void onOpenFolder();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    int runDialog();

    const BrowserHost &m_host;
    QTreeWidgetItem *m_current = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_newAction = nullptr;
    QAction *m_openAction = nullptr;
    lumaro::QInputDialog *m_dialog = nullptr;
    QIcon m_folderIcon;
    DialogRunner m_runner;
};

#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <optional>

class BrowserHost;
class QAction;
class QMenu;
namespace lumaro { class QInputDialog; }

// The work folder and its subfolders. Every item's whatsThis holds its folder relative to
// the work folder: empty for the top item, "a" and "a/b" below it. Items are found by that
// name at once, whatever the tree holds.
class QDirTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    // Runs the name dialog and returns its result (1 OK, 0 Cancel). Tests install one that
    // types and clicks instead of waiting on a modal window.
    using DialogRunner = std::function<int(lumaro::QInputDialog *)>;

    // The host gives the work folder; it outlives the tree.
    explicit QDirTreeWidget(const BrowserHost &host, QWidget *parent = nullptr);
    ~QDirTreeWidget() override;

    void retranslateMenu();
    // Expands the item whose folder is `path`; one not in the tree yet is expanded as it comes.
    void expandPath(const QString &path);
    // An item of the folder `relative` to the work folder under parent (a top item when null).
    QTreeWidgetItem *addFolderItem(QTreeWidgetItem *parent, const QString &text, const QString &relative);
    // The subfolders `names` of the item's folder, added at once.
    void addFolderItems(QTreeWidgetItem *parent, const QStringList &names);
    // The item of the folder `relative` to the work folder ("" the top item); null when none.
    QTreeWidgetItem *itemOfFolder(const QString &relative) const { return m_items.value(relative); }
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
    void remember(QTreeWidgetItem *item);
    void forget(QTreeWidgetItem *item);
    void expandWaiting();

    const BrowserHost &m_host;
    QTreeWidgetItem *m_current = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_newAction = nullptr;
    QAction *m_openAction = nullptr;
    lumaro::QInputDialog *m_dialog = nullptr;
    QIcon m_folderIcon;
    DialogRunner m_runner;
    // Every item by its whatsThis; the first one when two share it.
    QHash<QString, QTreeWidgetItem *> m_items;
    std::optional<QString> m_expandWaiting;
};

/*
 * Shows folders as a tree and turns presses and the context menu into folder choices. Items are
 * added through addFolderItem() and addFolderItems(), which enter them in m_items by relative
 * path; the model's signals take them out before the rows vanish. A press sets m_current, from
 * which folderOf() builds the full path that is announced, opened or used as the parent of a new
 * folder. expandPath() keeps a path whose item is not there yet, and later additions try it again.
 */
#include "QDirTreeWidget.h"

#include "BrowserHost.h"
#include "LangPackage.h"
#include "QInputDialog.h"
#include "ShellOpen.h"
#include "UiServices.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace {

QString lang(const char *id)
{
    return GetLangString(QString::fromLatin1(id));
}

// A new folder's name must stay one level below the chosen folder.
bool acceptableName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

} // namespace

QDirTreeWidget::QDirTreeWidget(const BrowserHost &host, QWidget *parent)
    : QTreeWidget(parent)
    , m_host(host)
    , m_folderIcon(QStringLiteral(":/res/img/resource/static/dir.png"))
{
    setStyleSheet(QStringLiteral("QTreeView::item:hover{background-color:rgba(0,255,0,50)}"
                                 "QTreeView::item:selected{background-color:rgba(255,0,0,100)}"));
    m_menu = new QMenu(this);
    m_newAction = new QAction(lang("STRING_NewContent"), m_menu);
    m_openAction = new QAction(lang("STRING_OpenFiles"), m_menu);
    m_menu->addAction(m_newAction);
    m_menu->addAction(m_openAction);
    m_dialog = new lumaro::QInputDialog(lang("STRING_ReNameContent"), this);
    m_dialog->hide();
    connect(m_newAction, &QAction::triggered, this, &QDirTreeWidget::onCreateDir);
    connect(m_openAction, &QAction::triggered, this, &QDirTreeWidget::onOpenFolder);
    // Whatever empties the tree or takes items out, the names let go of them.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_items.clear(); });
    // Emitted while the items still exist, so their names can still be read. An invalid parent
    // means top-level rows, which hang under the invisible root.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &parent, int first, int last) {
        QTreeWidgetItem *from = parent.isValid() ? itemFromIndex(parent) : invisibleRootItem();
        for (int row = first; from && row <= last; ++row)
            forget(from->child(row));
    });
}

QDirTreeWidget::~QDirTreeWidget()
{
    // The model outlives this part of the tree and empties itself as it goes.
    disconnect(model(), nullptr, this, nullptr);
}

// Callers check m_items first: insert() would replace an earlier item of the same name.
void QDirTreeWidget::remember(QTreeWidgetItem *item)
{
    m_items.insert(item->whatsThis(0), item);
}

void QDirTreeWidget::forget(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const auto found = m_items.constFind(item->whatsThis(0));
    // The entry may belong to another item with the same whatsThis; that one must stay findable.
    if (found != m_items.constEnd() && found.value() == item)
        m_items.erase(found);
    // The model announces only the topmost removed rows, so the items below them are reached by
    // recursion.
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
}

QTreeWidgetItem *QDirTreeWidget::addFolderItem(QTreeWidgetItem *parent, const QString &text, const QString &relative)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setIcon(0, m_folderIcon);
    item->setText(0, text);
    item->setWhatsThis(0, relative);
    if (!m_items.contains(relative))
        remember(item);
    expandWaiting();
    return item;
}

// The parent must not be null. Under "a" the name "b" is kept as "a/b"; under the top item, whose
// whatsThis is empty, it stays "b".
void QDirTreeWidget::addFolderItems(QTreeWidgetItem *parent, const QStringList &names)
{
    const QString above = parent->whatsThis(0);
    QList<QTreeWidgetItem *> items;
    items.reserve(names.size());
    for (const QString &name : names) {
        // Made without a parent and attached together below, so the view handles one insertion
        // instead of one for each name.
        auto *item = new QTreeWidgetItem;
        item->setIcon(0, m_folderIcon);
        item->setText(0, name);
        item->setWhatsThis(0, above.isEmpty() ? name : above + QLatin1Char('/') + name);
        if (!m_items.contains(item->whatsThis(0)))
            remember(item);
        items << item;
    }
    parent->addChildren(items);
    // Must follow addChildren(): expanding an item that is not in a tree has no effect.
    expandWaiting();
}

void QDirTreeWidget::expandWaiting()
{
    if (!m_expandWaiting)
        return;
    // A name not in the hash gives null, and the wish keeps waiting for a later addition.
    if (QTreeWidgetItem *item = m_items.value(*m_expandWaiting)) {
        // Cleared once met, so later additions do not reopen an item the user has collapsed.
        m_expandWaiting.reset();
        if (!item->isExpanded())
            item->setExpanded(true);
    }
}

QString QDirTreeWidget::workFolder() const
{
    return m_host.WorkFolder();
}

QString QDirTreeWidget::folderOf(const QTreeWidgetItem *item) const
{
    // No item and the top item both give the work folder itself; "a/b" under "/w" gives "/w/a/b".
    const QString rel = item ? item->whatsThis(0) : QString();
    return QDir::cleanPath(rel.isEmpty() ? workFolder() : workFolder() + QLatin1Char('/') + rel);
}

// The menu and dialog are built once and keep their texts, so a language change shows in them only
// after this call.
void QDirTreeWidget::retranslateMenu()
{
    m_newAction->setText(lang("STRING_NewContent"));
    m_openAction->setText(lang("STRING_OpenFiles"));
    m_dialog->Retranslate(lang("STRING_ReNameContent"));
}

void QDirTreeWidget::expandPath(const QString &path)
{
    const QString wanted = QDir::cleanPath(path);
    const QString work = QDir::cleanPath(workFolder());
    // The closing slash keeps a sibling out: "/w/pics2" does not start with "/w/pics/". A root
    // folder already ends with one.
    const QString within = work.endsWith(QLatin1Char('/')) ? work : work + QLatin1Char('/');
    // A path outside the work folder leaves nothing waiting, and an earlier wish is dropped too.
    m_expandWaiting.reset();
    // An empty string here means the top item, while an empty optional means no wish. With "/w" as
    // work folder, "/w/a/b" leaves "a/b".
    if (wanted == work)
        m_expandWaiting = QString();
    else if (wanted.startsWith(within))
        m_expandWaiting = wanted.mid(within.size());
    expandWaiting();
}

// The base class is not called, so selecting and expanding are done by hand here, for whichever
// button was pressed. A press beside the items clears the choice and announces nothing.
void QDirTreeWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_current)
        m_current->setSelected(false);
    m_current = itemAt(event->position().toPoint());
    if (!m_current)
        return;
    m_current->setSelected(true);
    m_current->setExpanded(!m_current->isExpanded());
    // The signal may rebuild the tree; keep what the menu needs first.
    const bool wantsMenu = event->button() == Qt::RightButton;
    emit CurFolderChangedSignal(folderOf(m_current));
    // A slot may have cleared the tree and called forgetCurrentItem(), so m_current is tested
    // again.
    if (wantsMenu && m_current)
        UiServices::instance().execMenu(m_menu, QCursor::pos());
}

int QDirTreeWidget::runDialog()
{
    m_dialog->lineEdit()->clear();
    return m_runner ? m_runner(m_dialog) : m_dialog->exec();
}

// Asks until the name is free or the dialog is cancelled: a name already taken asks again, while
// an unacceptable one ends the attempt. With no item chosen, the new folder goes directly into the
// work folder.
void QDirTreeWidget::onCreateDir()
{
    const QString work = workFolder();
    const QString parentRel = m_current ? m_current->whatsThis(0) : QString();
    const QString parentFolder = folderOf(m_current);
    for (;;) {
        if (runDialog() != 1)
            return;
        const QString name = m_dialog->lineEdit()->text();
        if (!acceptableName(name)) {
            UiServices::instance().warning(this, lang("STRING_TITLE"), lang("STRING_FailNewContent"));
            return;
        }
        const QString relative = parentRel.isEmpty() ? name : parentRel + QLatin1Char('/') + name;
        // An empty name resolves to the parent folder itself, so while that exists it counts as
        // taken and is asked for again.
        if (QFileInfo(QDir(parentFolder).filePath(name)).isDir()) {
            UiServices::instance().warning(this, lang("STRING_TITLE"), lang("STRING_ReNameTip"));
            continue;
        }
        addFolderItem(m_current ? m_current : topLevelItem(0), name, relative);
        // Creates the last level only: for "a/b" the folder "a" must still exist on disk.
        if (!QDir(work).mkdir(relative)) {
            UiServices::instance().warning(this, lang("STRING_TITLE"), lang("STRING_FailNewContent"));
            return;
        }
        // Names the parent, not the new folder, so listeners show the place where the new one
        // appears.
        emit CurFolderChangedSignal(parentFolder);
        return;
    }
}

void QDirTreeWidget::onOpenFolder()
{
    // With nothing chosen this is the work folder.
    const QString path = folderOf(m_current);
    // Only an existing folder goes to the desktop's opener.
    if (QFileInfo(path).isDir())
        ShellOpen::OpenPath(path);
}

#include "QDirectoryWidget.h"

#include "BrowserHost.h"
#include "BrowserLog.h"
#include "FailureTexts.h"
#include "FileHelpers.h"
#include "FolderLister.h"
#include "FolderTreeReader.h"
#include "LangPackage.h"
#include "LocalFileName.h"
#include "QDirTreeWidget.h"
#include "QFullSrcnImageView.h"
#include "QImageWidget.h"
#include "QThumbItemWidget.h"
#include "SaveFileNames.h"
#include "StillImageEditor.h"
#include "UiServices.h"
#include "ZelcorLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// How long, and how many of the listed entries, the window hands to the library before it
// answers again.
constexpr qint64 kFeedSliceMs = 8;
constexpr size_t kFeedSliceEntries = 2048;
// How many folders the tree gains before the window answers again.
constexpr qsizetype kTreeSliceFolders = 1000;

// The one page; the library's plain callbacks reach it through this. Cleared first thing
// in the page's destructor, so a late callback finds no page and does nothing.
QDirectoryWidget *s_page = nullptr;
QString s_libraryPath;

QString pageText(const char *id)
{
    return GetLangString(QString::fromLatin1(id));
}

// The library hands back the bytes of the name it was given.
QString fromLib(const char *path)
{
    return path ? LocalFileName::decode(QByteArray(path)) : QString();
}

int dbClickCallback(const char *path, int mode, void *)
{
    if (s_page && path)
        s_page->onThumbDbClick(fromLib(path), mode);
    return 0;
}

int clickCallback(const char *path, int button)
{
    if (s_page && path && button == 1)
        s_page->onThumbClick(fromLib(path));
    return 0;
}

int updateCallback(int)
{
    if (s_page)
        s_page->onThumbUpdate();
    return 0;
}

int editCallback(const char *path)
{
    if (s_page && path)
        s_page->onThumbEdit(fromLib(path));
    return 0;
}

int ocrCallback(const char *path)
{
    if (s_page && path)
        s_page->onThumbOcr(fromLib(path));
    return 0;
}

} // namespace

// ---- the library

void QDirectoryWidget::SetLibraryPath(const QString &absolutePath)
{
    s_libraryPath = absolutePath;
}

QString QDirectoryWidget::LibraryPath()
{
    return s_libraryPath.isEmpty()
               ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + QStringLiteral(ZELCOR_LIBRARY_FILE)
               : s_libraryPath;
}

int QDirectoryWidget::LanguageCode(int index)
{
    const int code = index + 1;
    return code == 2 ? 3 : code;
}

void QDirectoryWidget::loadLibrary()
{
    // Kept mapped after the page goes: the library's view may still have queued work
    // the event loop delivers later.
    auto library = std::make_unique<ZelcorLibrary>(LibraryPath(), QLibrary::PreventUnloadHint);
    if (!library->isComplete())
        qCWarning(lcBrowser, "directory page: %s", qPrintable(library->errorString()));
    // A library short of some functions is still used; each missing one is skipped.
    if (library->isLoaded())
        m_zelcor = std::move(library);
}

bool QDirectoryWidget::hasLibrary() const
{
    return m_zelcor && m_control > 0;
}

void QDirectoryWidget::noteLibraryMissing()
{
    if (m_libraryMissing)
        return;
    // In the host, so it follows the thumbnail area wherever the page lays it out.
    m_libraryMissing = new QLabel(m_host);
    m_libraryMissing->setObjectName(QStringLiteral("thumbnailLibraryMissing"));
    // At the top: the toolbars that stay on top of the page lie lower, at its right edge.
    m_libraryMissing->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_libraryMissing->setWordWrap(true);
    m_libraryMissing->setMargin(24);
    auto *layout = new QVBoxLayout(m_host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_libraryMissing);
    m_libraryMissing->setText(ThumbnailLibraryMissingText(LibraryPath()));
}

// ---- construction

QDirectoryWidget::QDirectoryWidget(BrowserHost &host, StillImageEditor &editor, QWidget *parent)
    : QWidget(parent)
    , m_browserHost(host)
    , m_editor(editor)
{
    s_page = this;
    m_folderIcon = QIcon(QStringLiteral(":/res/img/resource/static/dir.png"));
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // On X11 a translucent page lets the native host paint black.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        setAttribute(Qt::WA_TranslucentBackground);

    loadLibrary();

    m_tree = new QDirTreeWidget(m_browserHost, this);
    m_tree->setHeaderLabel(pageText("STRING_ContentsPath"));
    m_tree->show();
    m_treeReader = new FolderTreeReader(this);
    m_treeFiller = new QTimer(this);
    m_treeFiller->setInterval(0);
    connect(m_treeFiller, &QTimer::timeout, this, &QDirectoryWidget::fillTree);
    addRootItem();
    reloadTree();

    m_host = new QThumbItemWidget(this);
    // Only the host becomes a native window. Native ancestors would cover the whole main
    // window in X, over its plain children (viewer, pop-ups): those would get no input there
    // and show only when the page itself is repainted.
    m_host->setAttribute(Qt::WA_DontCreateNativeAncestors);
    m_host->show();
    m_origin = QPoint(310, 23);

    if (m_zelcor && m_zelcor->createThumbnail) {
        const int handle = m_zelcor->createThumbnail();
        m_control = handle > 0 ? handle : 0;
    }
    if (m_control > 0 && (!m_zelcor->initLib
                          || m_zelcor->initLib(m_control, uintptr_t(m_host->winId()), 0, m_origin.x(), m_origin.y()) != 0)) {
        qCWarning(lcBrowser, "directory page: the thumbnail library at %s did not fill the page",
                  qPrintable(LibraryPath()));
        noteLibraryMissing();
    }
    if (m_control > 0) {
        if (m_zelcor->setDbClick)
            m_zelcor->setDbClick(m_control, &dbClickCallback, this);
        if (m_zelcor->setLclk)
            m_zelcor->setLclk(m_control, &clickCallback, this);
        if (m_zelcor->setUpdate)
            m_zelcor->setUpdate(m_control, &updateCallback, this);
        if (m_zelcor->setEdit)
            m_zelcor->setEdit(m_control, &editCallback, this);
        if (m_zelcor->setOcr)
            m_zelcor->setOcr(m_control, &ocrCallback, this);
    }

    if (m_control <= 0)
        noteLibraryMissing();

    m_lister = new FolderLister(this);
    m_feeder = new QTimer(this);
    m_feeder->setInterval(0);
    connect(m_feeder, &QTimer::timeout, this, &QDirectoryWidget::feedListed);

    m_folderText = m_browserHost.WorkFolder();
    m_preview = new QImageWidget(this);
    m_preview->show();
    showFolder(m_browserHost.WorkFolder());

    connect(m_tree, &QDirTreeWidget::CurFolderChangedSignal, this, &QDirectoryWidget::onDirectoryChange);
}

QDirectoryWidget::~QDirectoryWidget()
{
    if (s_page == this)
        s_page = nullptr;
    stopListing();
    m_treeReader->cancel();
    m_treeFiller->stop();
    // A child of the main window, but it uses the editor and the host it was given here.
    delete m_viewer.data();
    m_tree->forgetCurrentItem();
    delete m_tree;
    delete m_preview;
    // The library's view is a child of the host and goes with it.
    delete m_host;
    m_tree = nullptr;
    m_preview = nullptr;
    m_host = nullptr;
}

QFullSrcnImageView *QDirectoryWidget::viewer()
{
    if (!m_viewer)
        m_viewer = new QFullSrcnImageView(m_browserHost.ViewerParent(), m_editor, m_browserHost);
    return m_viewer;
}

QFullSrcnImageView *QDirectoryWidget::madeViewer() const
{
    return m_viewer;
}

void QDirectoryWidget::hideViewer()
{
    if (m_viewer)
        m_viewer->hide();
}

// ---- layout and painting

void QDirectoryWidget::layoutChildren()
{
    m_host->resize(width() - 300, height() - 23);
    m_host->move(301, 24);
    if (m_control > 0 && m_zelcor->reSizes)
        m_zelcor->reSizes(m_control, m_origin.x(), m_origin.y());
    m_tree->resize(300, height() - 260);
    m_tree->move(0, 0);
    m_preview->resize(300, 260);
    m_preview->move(0, height() - 260);
}

void QDirectoryWidget::moveEvent(QMoveEvent *)
{
    layoutChildren();
}

void QDirectoryWidget::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void QDirectoryWidget::setViewRect(QRect r)
{
    m_origin = QPoint(r.left() + 310, r.top() + 23);
    QFullSrcnImageView *shown = viewer();
    shown->setViewRect(r);
    if (!shown->isLoaded() && !shown->isLoading())
        shown->hide();
    m_host->resize(r.width() - 300, r.height() - 23);
    m_host->move(301, 24);
    if (m_control > 0 && m_zelcor->reSizes)
        m_zelcor->reSizes(m_control, m_origin.x(), m_origin.y());
}

void QDirectoryWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(200, 200, 200, 255));
    p.drawText(310, 17, m_folderText);
}

void QDirectoryWidget::showEvent(QShowEvent *)
{
    showWorkFolder();
}

void QDirectoryWidget::focusInEvent(QFocusEvent *)
{
    showWorkFolder();
}

void QDirectoryWidget::showWorkFolder()
{
    setLanguage(m_browserHost.LanguageIndex());
    m_folderText = m_browserHost.WorkFolder();
    showFolder(m_browserHost.WorkFolder());
}

void QDirectoryWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && m_control > 0 && m_zelcor->rclk) {
        const QPoint at = event->position().toPoint();
        m_zelcor->rclk(m_control, at.x(), at.y());
    }
}

void QDirectoryWidget::setLanguage(int index)
{
    m_tree->setHeaderLabel(pageText("STRING_ContentsPath"));
    if (m_root)
        m_root->setText(0, pageText("STRING_WorkContent"));
    if (m_control > 0 && m_zelcor->setLanguage)
        m_zelcor->setLanguage(m_control, LanguageCode(index));
    if (m_libraryMissing)
        m_libraryMissing->setText(ThumbnailLibraryMissingText(LibraryPath()));
}

// ---- the tree

void QDirectoryWidget::addRootItem()
{
    m_root = m_tree->addFolderItem(nullptr, pageText("STRING_WorkContent"), QString());
}

void QDirectoryWidget::reloadTree()
{
    m_treeFiller->stop();
    const QString work = m_browserHost.WorkFolder();
    if (work.isEmpty() || !QFileInfo(work).isDir()) {
        m_treeReader->cancel();
        return;
    }
    m_treeReader->read(QDir::cleanPath(work), [this] { m_treeFiller->start(); });
}

void QDirectoryWidget::fillTree()
{
    const std::vector<FolderTreeReader::Branch> found = m_treeReader->take(kTreeSliceFolders);
    if (found.empty()) {
        // The reader calls again when it finds more.
        m_treeFiller->stop();
        return;
    }
    for (const FolderTreeReader::Branch &branch : found) {
        QTreeWidgetItem *parent = m_tree->itemOfFolder(branch.parent);
        if (!parent)
            continue;
        const bool firstUnderRoot = parent == m_root && m_root->childCount() == 0;
        m_tree->addFolderItems(parent, branch.names);
        if (firstUnderRoot) {
            m_tree->setCurrentItem(m_root);
            m_root->setExpanded(true);
        }
    }
}

bool QDirectoryWidget::isReadingTree() const
{
    return m_treeReader->isBusy() || m_treeFiller->isActive();
}

void QDirectoryWidget::refreshWorkFolder()
{
    m_tree->forgetCurrentItem();
    m_tree->clear();
    m_root = nullptr;
    addRootItem();
    reloadTree();
    showFolder(m_browserHost.WorkFolder());
}

// ---- the thumbnails

void QDirectoryWidget::showFolder(const QString &folder)
{
    onThumbDbClick(folder, 0);
}

void QDirectoryWidget::onThumbDbClick(const QString &path, int mode)
{
    if (mode == 0) {
        const QString folder = QDir::cleanPath(path);
        m_folderText = folder;
        update();
        stopListing();
        if (m_control > 0) {
            if (m_zelcor->stopAddimage)
                m_zelcor->stopAddimage(m_control);
            if (m_zelcor->removeAll)
                m_zelcor->removeAll(m_control, 0);
            if (m_zelcor->restartThread)
                m_zelcor->restartThread(m_control);
        }
        if (!LocalFileName::isFolder(folder))
            return;
        m_tree->expandPath(folder);
        if (m_control <= 0 || !m_zelcor->addImages)
            return;
        // Every name, a picture's that is not valid UTF-8 too, which Qt's listing leaves out;
        // listed off the window's thread.
        m_lister->list(folder, [this](std::vector<QByteArray> paths) {
            m_listed = std::move(paths);
            m_fed = 0;
            m_feeder->start();
        });
    } else if (mode == 1) {
        m_preview->setPath(path);
        m_preview->update();
        onThumbEdit(path);
    }
}

void QDirectoryWidget::feedListed()
{
    QElapsedTimer slice;
    slice.start();
    const size_t end = std::min(m_listed.size(), m_fed + kFeedSliceEntries);
    while (m_fed < end && slice.elapsed() < kFeedSliceMs && m_control > 0)
        m_zelcor->addImages(m_control, m_listed[m_fed++].constData());
    if (m_fed >= m_listed.size() || m_control <= 0)
        stopListing();
}

void QDirectoryWidget::stopListing()
{
    if (m_lister)
        m_lister->cancel();
    if (m_feeder)
        m_feeder->stop();
    std::vector<QByteArray>().swap(m_listed);
    m_fed = 0;
}

bool QDirectoryWidget::isListing() const
{
    return m_lister && (m_lister->isBusy() || m_feeder->isActive());
}

void QDirectoryWidget::onThumbClick(const QString &path)
{
    m_preview->setPath(path);
    m_preview->update();
}

void QDirectoryWidget::onThumbEdit(const QString &path)
{
    QFullSrcnImageView *shown = viewer();
    connect(shown, &QFullSrcnImageView::Hidden, this, &QDirectoryWidget::onViewerHidden, Qt::UniqueConnection);
    shown->setImage(path);
    shown->update();
    // The host is a native window and X stacks it over the viewer, a plain child of the
    // main window: left mapped, it would take the viewer's clicks and hide its picture.
    m_host->hide();
    shown->show();
}

void QDirectoryWidget::onThumbUpdate()
{
    showFolder(m_folderText);
    m_tree->forgetCurrentItem();
    m_tree->clear();
    m_root = nullptr;
    addRootItem();
    reloadTree();
}

void QDirectoryWidget::onDirectoryChange(const QString &folder)
{
    showFolder(folder);
    m_folderText = QDir::cleanPath(folder);
    update();
}

void QDirectoryWidget::onViewerHidden()
{
    m_host->show();
    if (isVisible())
        showFolder(m_folderText);
}

void QDirectoryWidget::onItemClicked(QListWidgetItem *)
{
    // No connection reaches this.
}

// ---- recognition

void QDirectoryWidget::onThumbOcr(const QString &path)
{
    const QString document =
        SaveFileNames::Ask(this, pageText("STRING_SAVE_AS"), m_browserHost.WorkFolder(), tr(SaveFileNames::kDocumentFilter));
    if (document.isEmpty())
        return;
    // Nothing is created before the result is written: a failed or cancelled run leaves
    // no file and no emptied document.
    if (!CanWriteFileAt(document)) {
        UiServices::instance().information(nullptr, pageText("STRING_TITLE"), OcrCannotSaveText(document));
        return;
    }
    m_browserHost.RecognizeFile(document, path);
}

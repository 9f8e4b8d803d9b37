#pragma once

#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class BrowserHost;
class FolderLister;
class FolderTreeReader;
class QDirTreeWidget;
class QFullSrcnImageView;
class QImageWidget;
class QLabel;
class QListWidgetItem;
class QThumbItemWidget;
class QTimer;
class QTreeWidgetItem;
class StillImageEditor;
class ZelcorLibrary;

// The page that browses the saved files: the work folder as a tree, a preview under it,
// and the current folder's thumbnails drawn by the thumbnail library loaded at run time.
// Without the library the tree, the preview and the header keep working, and the thumbnail
// area says why it stays empty. A picture opens in
// the full-screen viewer the page makes on first use; host and editor outlive the page.
class QDirectoryWidget : public QWidget
{
    Q_OBJECT
public:
    QDirectoryWidget(BrowserHost &host, StillImageEditor &editor, QWidget *parent = nullptr);
    ~QDirectoryWidget() override;

    void setViewRect(QRect r);
    // Any index: the main window's may be -1 or beyond the known languages.
    void setLanguage(int index);
    void refreshWorkFolder();

    // The viewer, a child of the host's viewer parent, made on first use.
    QFullSrcnImageView *viewer();
    // Null while none is made.
    QFullSrcnImageView *madeViewer() const;
    // A page shown under the viewer could not be reached.
    void hideViewer();

    // The library is taken from the program folder only, never from the current
    // directory. Tests point it elsewhere; an empty path restores the program folder.
    static void SetLibraryPath(const QString &absolutePath);
    static QString LibraryPath();
    // The code the library gets for a language index: index + 1, 2 turned into 3.
    static int LanguageCode(int index);

    // The callbacks' way in; public for the library's plain functions.
    void onThumbDbClick(const QString &path, int mode);
    void onThumbClick(const QString &path);
    void onThumbUpdate();
    void onThumbEdit(const QString &path);
    void onThumbOcr(const QString &path);

    bool hasLibrary() const;
    // A folder's entries are still being listed or handed to the library.
    bool isListing() const;
    // The folder tree is still being read or filled.
    bool isReadingTree() const;
    // The text the thumbnail area shows in place of the thumbnails; null while they show.
    QLabel *libraryMissingNote() const { return m_libraryMissing; }
    QString currentFolderText() const { return m_folderText; }
    QDirTreeWidget *tree() const { return m_tree; }
    QImageWidget *preview() const { return m_preview; }
    QThumbItemWidget *host() const { return m_host; }

public slots:
    void onDirectoryChange(const QString &folder);
    void onItemClicked(QListWidgetItem *item);
    // The viewer closed: the tiles, recombined pictures and copies it saved are listed.
    void onViewerHidden();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void loadLibrary();
    // Puts the note in the thumbnail area, in the page's language.
    void noteLibraryMissing();
    void layoutChildren();
    void addRootItem();
    // Reads the work folder's tree off the window's thread; the folders found are added a slice
    // at a time, so the window answers and the page can go whatever the tree holds.
    void reloadTree();
    void fillTree();
    void showFolder(const QString &folder);
    void showWorkFolder();
    // Hands the listed entries to the library a slice of time at a time, so the window answers
    // between slices whatever the folder holds.
    void feedListed();
    void stopListing();

    BrowserHost &m_browserHost;
    StillImageEditor &m_editor;
    QPointer<QFullSrcnImageView> m_viewer;
    QDirTreeWidget *m_tree = nullptr;
    QImageWidget *m_preview = nullptr;
    QThumbItemWidget *m_host = nullptr;
    QIcon m_folderIcon;
    QPoint m_origin{310, 23};
    int m_control = 0;
    QString m_folderText;
    QTreeWidgetItem *m_root = nullptr;
    QLabel *m_libraryMissing = nullptr;
    FolderLister *m_lister = nullptr;
    FolderTreeReader *m_treeReader = nullptr;
    QTimer *m_treeFiller = nullptr;
    QTimer *m_feeder = nullptr;
    std::vector<QByteArray> m_listed;
    size_t m_fed = 0;
    // Null without the library; an export it lacks is a null function.
    std::unique_ptr<ZelcorLibrary> m_zelcor;
};

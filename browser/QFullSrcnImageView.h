#pragma once

#include "PictureLoader.h"
#include "QAutoCloseMsgBox.h"
#include "QSplitPicWidget.h"
#include "SaveRefusal.h"
#include "WaitCursor.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <deque>
#include <memory>

class BrowserHost;
class QFullSrnPanel;
class QLeftHand;
class QRightHand;
class StillImageEditor;

// The full-screen picture viewer: magnifier, previous/next picture of the folder, nine
// edits through the still-image editor with a ten-step history, save as, and the split mode
// that cuts a selection into tiles or recombines its cells. The editor and the host outlive it.
class QFullSrcnImageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHistorySize = 10;
    static constexpr int kMaxSplit = 5;

    QFullSrcnImageView(QWidget *parent, StillImageEditor &editor, BrowserHost &host);
    ~QFullSrcnImageView() override;

    // Shows the file at `path` once it is decoded, off the GUI thread; until then the viewer
    // shows no picture and a busy cursor. Another picture than the one shown drops the history,
    // the editor's image and what was asked for the previous one, so neither undo nor save can
    // reach the previous picture. A newer picture supersedes one still being decoded. A file that
    // does not load shows nothing and is reported.
    // An edit, undo, redo, save, cut or recombination asked for while the viewer waits (for the
    // picture, for its whole size or for the editor's image, each read off the GUI thread) is
    // made once the wait is over, in the order asked.
    void setImage(const QString &path);
    void setViewRect(QRect r);
    void resetSplit();

    QString path() const { return m_path; }
    const QImage &picture() const { return m_picture; }
    // A picture was shown since the viewer was made.
    bool isLoaded() const { return m_loaded; }
    // A picture is being decoded (the one to show, its whole size, or the editor's image).
    bool isLoading() const { return m_loader.waiting(); }
    // Asked for while waiting, not made yet.
    int pendingActions() const { return int(m_pending.size()); }
    int historyCursor() const { return m_cursor; }
    bool inSplitMode() const { return m_splitMode; }
    bool selectionFixed() const { return m_selectionFixed; }
    QRect selection() const { return m_selection; }
    QRect drawnRect() const { return m_drawnRect; }
    int splitRows() const { return m_rows; }
    int splitColumns() const { return m_columns; }
    QSplitPicWidget *splitPanel() const { return m_splitPanel; }
    QAutoCloseMsgBox *toast() const { return m_toast; }
    QFullSrnPanel *panel() const { return m_panel; }
    QLeftHand *leftHand() const { return m_leftHand; }
    QRightHand *rightHand() const { return m_rightHand; }

public slots:
    void prevImage();
    void nextImage();
    void doSplit();
    void docompass();
    void doAutoCrop();
    void doEmboss();
    void doThresh();
    void doFilter();
    void doDelBack();
    void doRotateLeft();
    void doRotateRight();
    void doSharpen();
    void doSoften();
    void doSave();
    void doUndo();
    void doRedo();
    void OnSplitWdBtnClick(int uID);

signals:
    // The viewer was closed: what it saved may be listed now.
    void Hidden();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    using EditOp = void (StillImageEditor::*)(const QString &, QImage *);
    struct Action
    {
        enum Kind { Edit, Undo, Redo, Save, Cut, Recombine } kind;
        EditOp op = nullptr;
    };
    // Made now, or once the wait is over.
    void ask(Action action);
    // What was asked, in order, each once what it needs is there; a wait it needs begins first.
    void runAsked();
    // False when it began the wait for what the action needs.
    bool readyFor(const Action &action);
    void perform(const Action &action);
    void forgetAsked();
    void edit(EditOp op);
    void loadPicture(const QString &path);
    void pictureArrived(const QString &path, PictureDecoder::Result decoded);
    // The picture at its full size in place of a reduced one, decoded off the GUI thread.
    void loadWholePicture();
    // The editor's image of the picture shown, made off the GUI thread.
    void loadEditorImage();
    // What was asked cannot be made: the file no longer gives its picture. why goes to the log,
    // text to the user.
    void dropAskedUnreadable(const QString &why, const QString &text);
    void cutSelection();
    void recombineSelection();
    void undo();
    void redo();
    void save();
    // A file that did not load: no picture, no history, the user told why (text).
    void showUnreadable(const QString &text);
    // handSide 0: a tenth of the width.
    void layoutChildren(int w, int h, int handSide, QSize panel);
    void placeRightHand();
    QString prevImagePath();
    QString nextImagePath();
    QString neighbourPath(int direction);
    void showToast(const QString &textId);
    void warn(const QString &textId, QWidget *parent);
    // A picture the viewer could not save at path, and why.
    void warnNotSaved(const QString &path, SaveRefusal why);
    // Null parent: the viewer.
    void warnText(const QString &text, QWidget *parent = nullptr);
    void pushHistory();
    void clearHistory();
    void magnifyAt(QPoint pos);
    void moveSelection(QPoint pos);
    bool countsAccepted() const;

    StillImageEditor &m_editor;
    BrowserHost &m_host;
    QString m_path;
    QRect m_viewBox;
    QLeftHand *m_leftHand = nullptr;
    QRightHand *m_rightHand = nullptr;
    QFullSrnPanel *m_panel = nullptr;
    QImage m_picture;
    std::array<std::unique_ptr<QImage>, kHistorySize> m_history;
    int m_cursor = 0;
    // Children of the main window, so they float over it; deleted with the viewer.
    QPointer<QSplitPicWidget> m_splitPanel;
    bool m_loaded = false;
    // The picture is the file decoded at a reduced scale (it is larger than can be shown).
    bool m_reduced = false;
    int m_panX = 0;
    int m_panY = 0;
    bool m_pressed = false;
    float m_magnification = 3.0f;
    QPointer<QAutoCloseMsgBox> m_toast;
    bool m_splitMode = false;
    bool m_selectionFixed = false;
    QPoint m_pressPoint;
    QPoint m_endPoint;
    int m_rows = 0;
    int m_columns = 0;
    QRect m_selection;
    QRect m_drawnRect;
    std::deque<Action> m_pending;
    WaitCursor m_waitCursor{this};
    // Last: gone first, so no result arrives into a viewer being taken down.
    PictureLoader m_loader;
};

#pragma once
// The comparison page: 1 to 18 panes side by side in one or two rows, the current pane
// framed in red, the comparison toolbar at the bottom, a dialog for a custom pane count
// and a snapshot of the whole page. Commands go to the current pane or, when locked,
// to every pane. The frame router reads the panes' frame slots in list order; the page
// publishes them under the router's lock, held exclusively around every change of the list
// and of a pane's camera binding.
#include "ICommandSink.h"
#include "QDefinedSplitWidget.h"
#include "RouteLock.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class CompareHost;
class FrameRouter;
class QConstrastSigWidget;
class QContrastToolBar;
class QSnapTipWidget;
class QVideoShowWidget;

class QVisualizer : public QWidget, public ICommandSink
{
    Q_OBJECT
public:
    // dialogParent: the main window, parent of the pane-count dialog (the page when null).
    explicit QVisualizer(QWidget *parent, CompareHost *host = nullptr, QWidget *dialogParent = nullptr);
    ~QVisualizer() override;

    // GUI thread.
    const QList<QConstrastSigWidget *> &Panes() const { return m_panes; }
    // Null with no panes or an index past the end.
    QConstrastSigWidget *CurrentPane() const;
    int CurrentIndex() const { return m_current; }
    void MakeCurrent(QConstrastSigWidget *pane);
    void SetCurrentPaneAt(QPoint p);
    void SetViewRect(int x, int y, int w, int h);
    void SetViewRect(const QRect &r) { SetViewRect(r.x(), r.y(), r.width(), r.height()); }
    void SetPaneCount(int n);
    // Adds or removes panes at the end until their number is the count SetPaneCount set.
    void ChangePaneCount();
    // An active pane shows the camera at this position of the device list (the menu asks).
    bool IsDeviceShown(int index) const;
    // An active pane shows the camera of this model id (the assistant window asks).
    bool IsDeviceShown(const QString &modelId) const;
    bool IsLocked() const { return m_locked; }
    int MarginBottom() const { return m_marginBottom; }
    QContrastToolBar *GetToolbar() const { return m_toolbar; }
    QDefinedSplitWidget *GetSplitDialog() const { return m_splitDialog; }
    QSnapTipWidget *GetSnapTip() const { return m_snapTip; }

    void ResetPane(int i);
    void RemovePane(int i);
    void OpenImages();
    void ClearPanes();
    // A pane asked to be replaced by an empty pane that offers a picture (queued, so the
    // asking pane is no longer running); asker may be gone by now.
    void ResetAndOpen(QConstrastSigWidget *asker);

    // The pane rectangles for n panes in a page rectangle r with bottom margin mb.
    static QList<QRect> LayoutRects(QRect r, int n, int mb);

    // Held exclusively around a change of a pane's camera binding: the router's lock, or the
    // page's own without a router.
    RouteLock &PaneListLock();

public slots:
    void HandleBtnInd(int nBtnID) override;
    void SigWndStop(int iDev);
    void HandleWheelZoom(int a, QPoint pt);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QConstrastSigWidget *NewPane(bool toolbarAllowed);
    void CreatePanes();
    void Layout(bool full);
    void ApplyCount(int n);
    void PageSnapshot();
    void DeletePanes(const QList<QConstrastSigWidget *> &panes);
    void SetCursors(int id);
    // A new pane takes the annotation tool the page holds.
    void GiveTool(QConstrastSigWidget *pane);
    // The panes' frame slots to the router; PaneListLock() is held exclusively.
    void PublishPanes();

    QList<QConstrastSigWidget *> m_panes;
    int m_current = 0;
    QContrastToolBar *m_toolbar = nullptr;        // child
    QSnapTipWidget *m_snapTip = nullptr;          // child
    QPointer<QDefinedSplitWidget> m_splitDialog;  // child of the main window
    int m_paneCount = 4;
    int m_marginLeft = 2, m_marginTop = 2, m_marginRight = 2;
    int m_marginBottom = 52;
    int m_spacing = 2;
    bool m_locked = false;
    int m_toolCommand = 121; // the last annotation tool chosen on the page
    CompareHost *m_host;
    FrameRouter *m_router = nullptr;
    // Threads: guards the pane bindings where no router does (docs/threads.md).
    RouteLock m_ownLock;
};

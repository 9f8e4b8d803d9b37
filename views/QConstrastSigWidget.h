#pragma once
// One pane of the comparison page: a live view that shows a still of the main camera,
// a picture file or a camera (one chosen in the chooser, or, where panes bind by position,
// the one camera once the router has bound the pane), and the small toolbar offering
// these three while the pane is empty. Its view's name and active flag are read by the
// frame routers on camera threads, so the pane changes them under the page's pane-list
// lock. A pane never empties itself: the page puts a new pane in its place.
#include "AnnotationToolTarget.h"
#include "PictureLoader.h"
#include "QCamaraDevice.h"
#include "WaitCursor.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class CompareHost;
struct PaneBinding;

class QChangeVideoWidget;
class QConstrastSigToolbar;
class QVideoShowWidget;
class QVisualizer;

class QConstrastSigWidget : public QWidget, private AnnotationToolTarget
{
    Q_OBJECT
public:
    QConstrastSigWidget(QVisualizer *page, bool toolbarAllowed, CompareHost *host);
    ~QConstrastSigWidget() override;

    QVideoShowWidget *GetVideoShow() const { return m_view; }
    QConstrastSigToolbar *GetToolbar() const { return m_toolbar; }
    QChangeVideoWidget *GetChooser() const { return m_chooser.get(); }
    QCamaraDevice *GetCamera() const { return m_camera.data(); }
    bool IsToolbarAllowed() const { return m_toolbarAllowed; }
    void SetToolbarAllowed(bool on) { m_toolbarAllowed = on; }
    // The pane's top-left on the page, kept by the page's layout.
    QPoint Home() const { return m_home; }
    void SetHome(QPoint p) { m_home = p; }

    // Shows the picture file once it is decoded, off the GUI thread (the pane shows what it
    // showed until then; a newer picture supersedes it). A file that gives no picture is reported with
    // the program's message and leaves the pane as it was, its toolbar by the toolbar rule.
    void LoadPicture(const QString &path);
    // A picture is being decoded.
    bool IsLoading() const { return m_loader.waiting(); }
    // Lets the camera go: the chosen camera's binding, or the one camera where panes bind by
    // position (the next frame then binds the first active pane).
    void ReleaseCamera();
    void UnbindCamera();
    // Right before the page lets the pane go, under its pane-list write lock: gives up the
    // main camera's name and count, or the one camera's binding.
    void ReleasePane();
    void HideTextEdit();
    // Stops the camera this pane reopened, if it runs (the page does it before deleting
    // the pane outside the pane-list lock; the destructor does it otherwise).
    void StopCamera();
    // The toolbar shows over an empty pane only, and only when allowed.
    void ApplyToolbarRule();
    // Where "scan to compare" captures this pane's picture.
    QString StillFile() const;

signals:
    void WheelZoom(int a, QPoint pt);

public slots:
    void HandleBtnInd(int nBtnID);
    void HandleOpenVideo(int nDevId);
    void HandleOpenFished(int nresult);
    void HandleWheelZoom(int a, QPoint pt);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ScanToCompare();
    void OpenPicture();
    void ChooseCamera();
    // Where panes bind by position: this pane becomes a candidate for the camera's next
    // frame, unless some pane shows the camera already.
    void OfferToCamera();
    // Given the main camera while the video page is frozen: its frozen frame, not a blank pane.
    void ShowFrozenFrame();
    // A picture still on its way is not shown: the pane takes a camera.
    void ForgetPendingPicture();
    // The pane shows the camera no more; under the page's pane-list write lock.
    void LetCameraGo(PaneBinding &binding);
    // The page replaces the current pane by an empty one that offers a picture file.
    // Posted: this pane may be deleted by it and must not run on afterwards.
    void ResetAndOpen();
    void SetBinding(const QString &name, bool active);
    void SetBindingName(const QString &name);
    void HideChooser();
    void StopCameraNamed(const QString &modelId);
    // The annotation tool buttons, through AnnotationTool's rows.
    AnnotationTool::Surface ToolSurface() const override { return AnnotationTool::Pane; }
    void FinishText() override;
    void SetViewMode(ViewMode mode) override;
    void SetToolType(int toolType) override;
    int CurrentToolMarkType() const override;
    void SetMarkType(int type) override;
    void SetToolCursor(const QCursor &cursor) override { setCursor(cursor); }
    int EraserDiameter() const override;

    QVideoShowWidget *m_view = nullptr; // child
    QVisualizer *m_owner;
    bool m_toolbarAllowed;
    QPoint m_home;
    QConstrastSigToolbar *m_toolbar = nullptr; // child
    std::unique_ptr<QChangeVideoWidget> m_chooser;
    // Not owned: the device interface deletes a camera's object when it is unplugged.
    QPointer<QCamaraDevice> m_camera;
    CompareHost *m_host;
    // Over the view while a picture is decoded for it.
    std::optional<WaitCursor> m_waitCursor;
    // Last: gone first, so no result arrives into a pane being taken down.
    PictureLoader m_loader;
};

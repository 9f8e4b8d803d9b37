#pragma once

#include "ISliderEvent.h"
#include "QVirToolBar.h"
#include "ToolbarLayout.h"
#include "ViewMode.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QVirSlider;

// The video page's bottom command bar: camera and view buttons, the zoom slider and
// the arrow that folds it to a strip. Clicks leave as PostVBtCmd.
class QWindDnToolbar : public QWidget, public QVirToolBar, public ISliderEvent
{
    Q_OBJECT
public:
    explicit QWindDnToolbar(QWidget *parent, int outputType = 2, bool presetHeld = false);
    ~QWindDnToolbar() override;

    void SetScreenRect(QRect r);
    void SetZoomValue(int percent);
    void SetPlayState(bool playing);
    void SetCameraBtnsEnable(bool on);
    void SetEnable(bool on);
    void HideVideoProperty();
    void HidePropertyPanel(bool force);
    int GetLastBtnID() const { return m_lastClicked; }
    void SetLastBtnID(int id) { m_lastClicked = id; }
    // The camera property panel lives elsewhere until it is built; the bar only hides it.
    void SetPropertyPanel(QWidget *panel) { m_property = panel; }
    QWidget *GetPropertyPanel() const { return m_property; }
    // Where the state refresh reads the view's mode and the auto-crop flag.
    void SetStateSources(std::function<ViewMode()> viewMode, std::function<bool()> autoCrop);

    bool IsCollapsed() const { return m_collapsed; }
    QRect GetBarRect() const { return m_barRect; }
    QRect GetArrowRect() const { return m_arrowRect; }
    QRect GetTrackRect() const { return m_trackRect; }
    int GetZoom() const { return m_nZoom; }
    QVirSlider *GetSlider() const { return m_slider.get(); }

    void OnRepaint() override;
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    void OnBtTip(int uID, QString caption, QPoint pos, QRect rect) override;
    QPixmap *GetOverBkPic(int) override { return m_hoverPic.get(); }
    QPixmap *GetDownBkPic(int) override { return m_downPic.get(); }
    void DrawBttons(QPainter *painter) override;
    bool LoadXml(QString path) override;

public slots:
    void ChangZoomSlider(int val);

signals:
    void PostVBtCmd(int uBtID);
    // A press or drag on the zoom track: the view takes this zoom.
    void ZoomDragged(int percent);
    // A press outside the buttons: the page closes its pop-ups.
    void PopupsToHide();

protected:
    // What the two programs' bars differ in besides the stepper.
    struct Shape
    {
        QRect screen;                 // the bar lies along its bottom
        int outputType = 2;           // the camera's output type and preset state pick the USB buttons
        bool presetHeld = false;
        int zoomTrackX = 576;         // the zoom track starts this many design pixels left of the right edge
        QList<int> separators{260, 400, 585, 680, 820, 915};
        bool everyNode = false;       // every layout node is a button (no camera-model filter)
        bool collapseKeepsSize = false; // folding moves the bar down whole instead of shrinking it
        QString layoutPath = ToolbarLayout::kToolBarsPath;
    };
    QWindDnToolbar(QWidget *parent, Shape shape);

    // Hooks for a second slider: tried after the buttons and the zoom slider.
    virtual bool PressOtherSlider(QPoint) { return false; }
    virtual void MoveOtherSlider(QPoint) {}
    virtual void ReleaseOtherSlider(QPoint) {}

    int ButtonTop() const { return m_buttonTop; }
    QRect HandleRect() const { return m_handleRect; }
    QPixmap *HandlePic() const { return m_handlePic.get(); }
    QPixmap *TrackPic() const { return m_trackPic.get(); }
    void DrawSeparators(QPainter *painter);
    // The zoom percent above the zoom track; the track's picture and the zoom slider.
    void DrawZoomText(QPainter *painter);
    void DrawZoomSlider(QPainter *painter);
    // text centred above track.
    void DrawCentredText(QPainter *painter, const QString &text, QRect track);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int PicH(int i) const;
    // A move of a zoom drag: the zoom follows the pointer, and stops at 10 and 600 beyond the
    // track's ends. False when the move changes nothing (above or below the track).
    bool DragZoom(QPoint pos);
    int PicW(int i) const;

    QWidget *m_property = nullptr; // not owned
    int m_lastClicked = 0;
    bool m_collapsed = false;
    bool m_cameraOn = true;
    bool m_picModeOn = true;
    QRect m_barRect;
    QRect m_arrowRect;
    bool m_arrowRectSet = false;
    QPoint m_pressPoint;
    bool m_mouseDownBar = false;
    bool m_zoomDragging = false;
    std::unique_ptr<QPixmap> m_hoverPic, m_normalPic, m_downPic, m_handlePic;
    std::array<std::unique_ptr<QPixmap>, 11> m_frame;
    std::unique_ptr<QVirSlider> m_slider;
    std::unique_ptr<QPixmap> m_trackPic;
    QRect m_trackRect;
    QRect m_handleRect;
    int m_nZoom = 48;
    int m_buttonTop = 0;
    bool m_buttonTopSet = false;
    int m_outputType;
    bool m_presetHeld;
    std::function<ViewMode()> m_viewMode;
    std::function<bool()> m_autoCrop;
    Shape m_shape;
};

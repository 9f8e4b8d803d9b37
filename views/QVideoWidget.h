#pragma once
// The video page, for now: its live view, its bottom toolbar and pop-ups, and a record
// of the calls the main window makes. The full page replaces it.
#include <QRect>
#include <QStringList>
#include <QWidget>

class QPicMoldWidget;
class QResolutionWidget;
class QVideoShowWidget;
class QWindDnToolbar;

class QVideoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QVideoWidget(QWidget *parent);

    QVideoShowWidget *GetVideoShow() const { return m_videoShow; }
    QWindDnToolbar *GetDnToolbar() const { return m_toolbar; }
    QResolutionWidget *GetResolutionPopup() const { return m_resolution; }
    QPicMoldWidget *GetPicModePopup() const { return m_picMode; }

    void LayoutPopups(const QRect &geometry);
    void StepResolution(int steps);
    int ResolutionIndex() const { return m_resolutionIndex; }
    void HideResolutionPopup();
    void HideScanPopup();
    void HideColorPopup();
    void HidePicModePopup();

    // GUI thread.
    QStringList calls;

public slots:
    void HandleBtnInd(int nBtnID);
    void HandleScanFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QVideoShowWidget *m_videoShow;
    QWindDnToolbar *m_toolbar;
    QResolutionWidget *m_resolution;
    QPicMoldWidget *m_picMode;
    int m_resolutionIndex = 0;
};

#pragma once

#include "NavigationMenuSpec.h"
#include "QVirToolBar.h"

#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

class INavigationHost;
class QAction;
class QMenu;
class QWinMarkToolBar;

// The floating wheel: six sector buttons around an exit button, hit-tested by
// distance and angle from the centre, plus the program menu behind sector 403.
class QNavigationWidget : public QWidget, public QVirToolBar
{
    Q_OBJECT
public:
    // Action numbers 1..24 in declaration order.
    enum Action {
        HideToolBar = 1, HideMarkBar, ChageDev, FontSetting, Setting, RecordScreen, RecordVideo,
        AuxiliaryEquipment, About, Exit, Screenshot, Barcode, FindError, ResetVideoProperty,
        AutoExposureAct, AutoFocusAct, AssistaPreview, Mjpg, Yuy2, SkevraAct, ClassTest, MoreScan,
        RecognScan, WifiSettings, ActionCount = WifiSettings
    };

    // `spec`: the program's menu and wheel differences (the USB program's by default).
    explicit QNavigationWidget(INavigationHost *host, QWidget *parent = nullptr,
                               NavigationMenuSpec spec = NavigationMenuSpec::usb());
    ~QNavigationWidget() override;

    void OnRepaint() override;
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    void OnBtTip(int uID, QString caption, QPoint pos, QRect rect) override;
    QPixmap *GetNormalBkPic(int) override { return nullptr; }
    QPixmap *GetOverBkPic(int) override { return nullptr; }
    QPixmap *GetDownBkPic(int) override { return nullptr; }
    QPixmap *GetDisBkPic(int) override { return nullptr; }
    void DrawBttons(QPainter *painter) override;
    // The wheel's sectors follow the pointer's own moves, not the buttons' rectangles.
    void HoverAfterTip(QPoint) override { EndHover(); }
    bool LoadXml(QString path) override;

    int HitTest(QPoint p);
    void SetScreenRect(QRect screen, QPoint delta);
    void HideNavigationeWdget(bool bhide);
    void KeepOnTop(QPoint pt);
    void SetCurPage(int uID) { m_curPage = uID; }
    int GetCurPage() const { return m_curPage; }
    QRect GetWheelRect() const { return m_wheelRect; }
    void ResetToolsAfterSwitch();
    // The annotation palette, shown, hidden and placed with the wheel.
    QWinMarkToolBar *GetMarkToolBar() const { return m_markToolBar.get(); }

    void UpdateMenuState();
    void UpdateMenuText();
    void EnableChangeDev(bool on);
    void EnableAssistPreview(bool on);
    QAction *GetAction(int number) const;
    QMenu *GetMenu() const { return m_menu; }
    QMenu *GetLangMenu() const { return m_langMenu; }
    const QList<QAction *> &GetLangActions() const { return m_langActions; }

    // 1 while a camera recording runs.
    int m_recording = 0;

public slots:
    void showMoreMenu();
    void onScreenRec();
    void onVideoRec();
    // The camera recording is over (stopped, or ended by itself): the entry starts again.
    void RecordEnded();
    void onAssitMachine();
    void onShowMarkBar();
    void onShowToolBar();
    void ChangeVideoDev();
    void ReSetVideoProperty();
    void AutoExposure();
    void AutoFocus();
    void ChangeLanguage(QAction *action);
    // Moves the wheel aside by pt (and back) without changing its stored position.
    void HideNavigationeWdget(bool bhide, QPoint pt);
    void ChangVideoDevFinished(int nid);
    void ShowAssistantDev();
    void ChangeToMjpg();
    void ChangeToYUY2();
    void showKeyBoard();
    void OpenOMR();
    void MenuMoreScan();
    void MenuAutoScan();
    void cloudPlatform();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void BuildMenu();
    void SetCaption(int number, const char *key);
    void ChangeOutputType(int type);

    INavigationHost *m_host;
    NavigationMenuSpec m_spec;
    std::unique_ptr<QWinMarkToolBar> m_markToolBar; // a parentless window
    bool m_pressed = false;
    QRect m_wheelRect;
    QRect m_screenRect;
    int m_x = 0;
    int m_y = 0;
    int m_curPage = 400;
    std::unique_ptr<QPixmap> m_wheelPicture;
    int m_lastHit = 400;

    std::array<QAction *, ActionCount> m_actions{}; // children of m_menu
    bool m_autoFocus = true;
    QMenu *m_menu = nullptr;      // child of the wheel
    QMenu *m_langMenu = nullptr;  // child of m_menu
    QList<QAction *> m_langActions;
    QStringList m_langNames;
    QStringList m_langIds;
    bool m_markBarHidden = false;
    bool m_toolBarHidden = false;
    bool m_recognScan = false;
};

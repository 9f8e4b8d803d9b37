#pragma once

#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

// The small dialog that confirms a saved snapshot, with links to the picture and its folder.
class QSnapTipWidget : public QDialog
{
    Q_OBJECT
public:
    QSnapTipWidget(QWidget *parent, QString filePath, QString folderPath);
    ~QSnapTipWidget() override;

    // A new path widens or narrows the tip to hold it; a shown tip is placed anew.
    void SetFilePath(QString path);
    void SetFolderPath(QString path) { m_folderPath = std::move(path); }
    QString GetFilePath() const { return m_filePath; }
    // The path as the tip shows it: the whole of it, or shortened to keep the tip on the screen.
    QString GetShownPath() const { return m_shownPath; }
    QString GetFolderPath() const { return m_folderPath; }
    // The owner's window moved or changed size: a shown tip is placed anew (see Place).
    void CenterIn(int x, int y, int w, int h);
    int HitTest(QPoint p);
    QRect GetCloseRect() const { return m_closeRect; }
    QRect GetOpenFileRect() const { return m_openFileRect; }
    QRect GetOpenFolderRect() const { return m_openFolderRect; }
    // The tip that stays up: a window of its own, frameless and above every other window, the
    // program's and other programs' alike (by default the tip lies over its parent).
    void StandAboveOtherWindows();
    static constexpr int kStaysUp = -1;
    // Milliseconds from showing to hiding; kStaysUp (below 0): until the tip is closed.
    void SetHideInterval(int ms) { m_hideInterval = ms; }
    int HideInterval() const { return m_hideInterval; }
    // Runs done after ms (a single-shot timer unless a test drives its own clock).
    using Scheduler = std::function<void(int ms, std::function<void()> done)>;
    void SetScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }
    // The links: (folder, file) for the picture, (folder, empty) for the folder.
    void SetOpenHandler(std::function<void(const QString &, const QString &)> handler)
    {
        m_open = std::move(handler);
    }

public slots:
    void animateTimeout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The frame and the close button follow the shown path's width, within room pixels.
    void FitToPath(int room);
    // Centred in the window and monitor it belongs to, clear of the program's floating toolbars;
    // the path shortened to the clear room. Done each time the tip shows.
    void Place();

    QString m_filePath;
    QString m_shownPath;
    QString m_folderPath;
    QRect m_frameRect;
    QRect m_openFileRect;
    QRect m_openFolderRect;
    QRect m_closeRect;
    QColor m_linkColor;
    QColor m_hoverColor;
    std::unique_ptr<QPixmap> m_closeHoverPix;
    std::unique_ptr<QPixmap> m_closePressPix;
    std::unique_ptr<QPixmap> m_closePix;
    QPoint m_titlePos, m_savedToPos, m_pathPos;
    bool m_overOpenFile = false, m_overOpenFolder = false, m_overClose = false;
    int m_lastHit = 0;
    int m_hideInterval = 5000;
    std::function<void(const QString &, const QString &)> m_open;
    Scheduler m_schedule;
};

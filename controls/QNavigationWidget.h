#pragma once
// The navigation wheel, for now: a top-level window that owns the mark toolbar and records
// the calls the main window makes. The full wheel and its menu replace it.
#include <QRect>
#include <QStringList>
#include <QWidget>

class QAssisDevWidget;
class QWinMarkToolBar;

class QNavigationWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QNavigationWidget(QWidget *parent = nullptr);

    QWinMarkToolBar *GetMarkToolBar() const { return m_markToolBar; }
    void SetScreenRect(const QRect &rect, int dx, int dy);
    void EnableChangeDev(bool enable);
    void EnableAssistPreview(bool enable);

    // 1 while a camera recording runs.
    int m_recording = 0;
    // The assistant-camera window, null until opened.
    QAssisDevWidget *m_assisWidget = nullptr;
    bool changeDevEnabled = true;
    bool assistPreviewEnabled = false;
    QStringList calls;

private:
    QWinMarkToolBar *m_markToolBar;
};

#include "QFullScrnLabelLayerTop.h"

#include "IMarkHost.h"
#include "QFullScrnLabelLayerBt.h"
#include "QTitleTip.h"
#include "ScreenMetrics.h"
#include "WindowFrames.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

QPoint QFullScrnLabelLayerTop::s_lastTouch(65535, 65535);

QFullScrnLabelLayerTop::QFullScrnLabelLayerTop(QWidget *, QFullScrnLabelLayerBt *drawLayer, IMarkHost *host)
    : MarkInputLayer(nullptr, drawLayer, host, true)
{
    setWindowOpacity(0.01);
    // A window manager lifts a focused window that fills the screen above every other (its
    // full-screen layer): the toolbars could never come over it again, so a layer that stays
    // on top never takes the keyboard.
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow
                   | (Surface().inputOnTop ? Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                                           : Qt::WindowType(0)));
    setAttribute(Qt::WA_ShowWithoutActivating, Surface().inputOnTop);
    const QRect r = GetAvailableRect();
    resize(r.size());
    move(0, 0);
    setFocusPolicy(Qt::StrongFocus);
}

QFullScrnLabelLayerTop::~QFullScrnLabelLayerTop() = default;

void QFullScrnLabelLayerTop::SetRect(int x, int y, int width, int height)
{
    resize(width, height);
    move(x, y);
}

void QFullScrnLabelLayerTop::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F && e->modifiers() == Qt::ControlModifier && m_exit) {
        m_exit();
        return;
    }
    QWidget::keyPressEvent(e);
}

void QFullScrnLabelLayerTop::SetDesktopUnder(bool on)
{
    m_desktopUnder = on;
    setWindowOpacity(on ? 1.0 : 0.01);
    if (on && !m_grab) {
        m_grab = [this] {
            // The windows just hidden (the main window leaving for this page, a tip, a pop-up)
            // are still on the screen until the X server or the window manager takes them
            // away. Their native windows, not the widgets' ids: a tip made a window of its own
            // anew keeps its widget's old id.
            QList<WId> hidden;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w != this && w->isHidden() && w->windowHandle() && w->windowHandle()->handle())
                    hidden.append(w->windowHandle()->winId());
            }
            WindowFrames::WaitGone(hidden, std::chrono::seconds(2));
            // What they covered of the program's own windows shows as they are now, not as the
            // X server left it until their next paint.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != this && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed())
                    w->repaint();
            QScreen *screen = QGuiApplication::primaryScreen();
            return screen ? screen->grabWindow(0) : QPixmap();
        };
    }
}

void QFullScrnLabelLayerTop::showEvent(QShowEvent *e)
{
    if (m_desktopUnder) {
        // Taken before this window is mapped: the desktop as the teacher left it, without the
        // palette's pop-ups and the tips, which would stay in the picture once they close.
        if (m_host)
            m_host->HidePalettePopups();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top == this)
                continue;
            if (top->windowType() == Qt::ToolTip && top->isVisible())
                top->hide();
            // A toolbar's tip within its window widens the window's shape as long as it shows.
            for (QTitleTip *tip : top->findChildren<QTitleTip *>())
                tip->HideTip();
        }
        m_desktop = m_grab ? m_grab() : QPixmap();
        m_drawLayer->Core().ShowTextBox(true);
    }
    // Mapping a window does not restack it: the programs opened since it was made would
    // stay above it and keep the pointer. The toolbars then go over it (base class), and
    // Ctrl+F must reach it, however it was shown (where it takes the keyboard).
    raise();
    MarkInputLayer::showEvent(e);
    // Maximised, whether it takes the keyboard or not: a window manager takes a frameless window
    // filling the screen for a full-screen one, and stacks it over every window kept on top
    // while it has the keyboard or nothing has; no raise of the toolbars goes over it then.
    // A maximised window stays among the others.
    setWindowState(windowState() | Qt::WindowMaximized);
    TakeKeyboard();
}

void QFullScrnLabelLayerTop::TakeKeyboard()
{
    if (windowFlags() & Qt::WindowDoesNotAcceptFocus)
        return;
    activateWindow();
    setFocus();
}

void QFullScrnLabelLayerTop::hideEvent(QHideEvent *e)
{
    if (m_desktopUnder) {
        m_drawLayer->Core().ShowTextBox(false);
        m_desktop = QPixmap();
    }
    MarkInputLayer::hideEvent(e);
}

void QFullScrnLabelLayerTop::paintEvent(QPaintEvent *)
{
    if (!m_desktopUnder)
        return; // almost transparent: it only takes the pointer
    QPainter painter(this);
    if (!m_desktop.isNull())
        painter.drawPixmap(0, 0, m_desktop);
    else
        painter.fillRect(rect(), Qt::white);
    m_drawLayer->Core().PaintMarks(&painter);
}

#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

// One-line information box in the program's skin with an OK button; it
// hides itself when OK is pressed. A text too long for the screen is shortened in its middle.
class QAboutDialog : public QDialog
{
    Q_OBJECT
public:
    // An empty text shows the program's about text.
    QAboutDialog(QWidget *parent, QString text);
    ~QAboutDialog() override;

    QString GetText() const { return m_text; }
    // The text as the box shows it.
    QString GetShownText() const { return m_shownText; }
    QRect GetOkRect() const { return m_okRect; }
    QPoint GetTextPos() const { return m_textPos; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Size and places from the text and the OK caption in the current language.
    // The text on one line within room pixels (the screen, or the clear room once shown).
    void Layout(int room);
    int HitTest(QPoint pt);

    QString m_text;
    QString m_shownText;
    QRect m_wndRect;
    QPoint m_textPos;
    QRect m_okRect;
    bool m_hover = false;
    int m_lastHit = -1;
    std::unique_ptr<QPixmap> m_normalPic;
    std::unique_ptr<QPixmap> m_overPic;
};

#pragma once

#include <QRect>
#include <QWidget>

class IPenStore;

// The pen-colour pop-up: the eight palette colours in four columns and two
// rows; a press on a swatch reports its palette index.
class QColorSet : public QWidget
{
    Q_OBJECT
public:
    explicit QColorSet(const IPenStore *pens, QWidget *parent = nullptr);

    QRect CellRect(int column, int row) const;
    bool HitTest(QPoint p);
    int GetSelected() const { return m_selected; }

signals:
    void colorChanged(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *) override {}
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    const IPenStore *m_pens;
    int m_cellsWidth = 0;
    int m_cellsHeight = 0;
    int m_selected = 3;
    int m_hover = 0;
};

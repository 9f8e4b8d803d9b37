#pragma once

#include <QColor>
#include <QWidget>

// One rounded colour swatch that reports a press with its id.
class QColorBtn : public QWidget
{
    Q_OBJECT
public:
    explicit QColorBtn(QWidget *parent = nullptr);
    QColorBtn(QColor color, int id, QWidget *parent = nullptr);

    void SetColor(QColor color);
    QColor GetColor() const { return m_color; }
    void SetId(int id) { m_id = id; }

signals:
    void clicked(int id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_color;
    int m_id = 0;
};

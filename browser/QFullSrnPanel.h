#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

// The viewer's tool panel: two rows of icons along the bottom edge, as many as the program
// has. Each place carries a key word; the word, not the place, selects icon, tooltip and signal.
class QFullSrnPanel : public QWidget
{
    Q_OBJECT
public:
    // The program's grid.
    static int Rows();
    static int Columns();

    explicit QFullSrnPanel(QWidget *parent);

    // The icon rectangle of a place (row 0 or 1, column from 0).
    static QRect IconRect(int row, int column);
    // The key word, icon resource and tooltip id of a place.
    static QString KeyWord(int row, int column);
    static QString IconPath(const QString &word);
    static QString TipId(const QString &word);

signals:
    void sigSoften();
    void sigSplit();
    void sigCompass();
    void sigEmboss();
    void sigAutoCrop();
    void sigThresh();
    void sigFilter();
    void sigDelBack();
    void sigSharpen();
    void sigRotateLeft();
    void sigRotateRight();
    void sigSave();
    void sigUndo();
    void sigRedo();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The key word of the icon under `pos`, or empty.
    QString WordAt(QPoint pos) const;
};

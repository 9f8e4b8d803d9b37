// The Wi-Fi program's screen annotation window: its own command table, and four small
// dialogs for the annotation font, colour, size and transparency, whose values nothing
// else in the program reads.
#pragma once

#include "QFullSrnMark.h"

#include <QColor>
#include <QFont>

class QLabel;
class QSlider;

class WifiFullSrnMark : public QFullSrnMark
{
    Q_OBJECT
public:
    WifiFullSrnMark(QWidget *parent, IMarkHost *host);
    ~WifiFullSrnMark() override;

    QFont AnnotationFont() const { return m_font; }
    QColor AnnotationColor() const { return m_color; }
    int AnnotationSize() const { return m_size; }
    void SetAnnotationSize(int size) { m_size = size; }
    double AnnotationTransparency() const { return m_transparency; }

public slots:
    void setColor();
    void setOpcity();
    void openNewDlgSize();
    void setFont();
    void setChangeOpcity(int val);
    void GetSize(int index);

private:
    // A small fixed-size dialog child of this window, centred on the screen.
    QDialog *MakeDialog(const QString &title, QSize size);

    QFont m_font;
    QColor m_color; // invalid until chosen
    int m_size = 5;
    double m_transparency = 0;
    // The latest opacity dialog's controls (children of that dialog).
    QSlider *m_opacitySlider = nullptr;
    QLabel *m_opacityLabel = nullptr;
};

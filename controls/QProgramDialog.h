#pragma once

#include "ISliderEvent.h"

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QVirSlider;

// Small skinned dialog with a title and a 0..100 progress slider.
class QProgramDialog : public QDialog, public ISliderEvent
{
    Q_OBJECT
public:
    struct Geometry
    {
        QRect dialog;
        QPoint titlePos;
        QRect track;
        QRect handle;
    };
    // The layout for a title of the given size at scale s.
    static Geometry Layout(QSize titleSize, double s);

    explicit QProgramDialog(QWidget *parent);
    ~QProgramDialog() override;

    QString GetTitle() const { return m_title; }
    QVirSlider *GetSlider() const { return m_slider.get(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // A centred dialog: inside the monitor and window it belongs to, clear of the floating toolbars.
    void showEvent(QShowEvent *event) override;

private:
    QString m_title;
    Geometry m_geometry;
    std::unique_ptr<QPixmap> m_handlePic;
    std::unique_ptr<QVirSlider> m_slider;
    bool m_centred = false;
};

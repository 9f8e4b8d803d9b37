#pragma once

// The shared skin of pop-up panels, dialogs and tips: a nine-piece frame
// around a stretched middle, and sliders painted from three pictures.

#include <QColor>
#include <QRect>

class QPainter;
class QPixmap;
class QVirSlider;

void DrawBarMid(QPainter *painter, QRect r);
void DrawBarFrame(QPainter *painter, QRect r);
// handle: the handle picture, or null for a slider without handle.
void DrawSlider(QPainter *painter, QPixmap *handle, QVirSlider *slider, QRect track, QRect handleRect);
// The greyed look; handle only decides whether the default handle is drawn.
void DrawSliderDefault(QPainter *painter, QPixmap *handle, QVirSlider *slider, QRect track,
                       QRect handleRect);

// Text on the skin: light enough to read on its dark translucent ground whatever lies beneath it.
// Captions and figures.
QColor SkinTextColor();
// A link at rest, or the row that is chosen.
QColor SkinLinkColor();
// What asks for attention: a saved file's path, a status, a link or row under the pointer.
QColor SkinAlertColor();

#pragma once

#include "ColorMode.h"
#include "QPopupBar.h"

// The colour-mode pop-up: true colour, inverted, grey and black and white (21-24).
class QTureColorWidget : public QPopupBar
{
    Q_OBJECT
public:
    QTureColorWidget(QWidget *parent, ICommandSink *sink);

    // Written by the page's command handler; the panel marks it.
    void SetColorMode(::ColorMode mode) { m_colorMode = mode; }
    ::ColorMode GetColorMode() const { return m_colorMode; }
    // Left edge of the mode mark in panel coordinates.
    int MarkLeft() const;

    void OnBtState(int uID) override;
    void DrawBttons(QPainter *painter) override;

private:
    ::ColorMode m_colorMode = ::ColorMode::Color;
};

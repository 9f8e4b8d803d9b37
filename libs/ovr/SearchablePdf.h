#pragma once
// A one-page PDF: the picture as it was taken, with the recognised words laid
// over it as invisible text where they appear in that picture, so a viewer's
// search and selection find them on the page.
#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>

#include <vector>

class SearchablePdf {
public:
    struct Word {
        QString text;
        QPointF baseStart, baseEnd; // the word's baseline, in picture pixels
        double height = 0;          // its letters' height, in picture pixels
    };

    // glyphlessFont: a TrueType font whose glyphs draw nothing (the recognizer's pdf.ttf).
    // Empty when the picture cannot be encoded.
    static QByteArray build(const QImage &picture, const std::vector<Word> &words, const QByteArray &glyphlessFont);
};

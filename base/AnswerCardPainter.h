#pragma once
// Parts of an answer sheet drawn into a painter: blocks of five numbered questions with
// their option marks, a grid of digit marks, and a frame with its title in the top edge.
#include <QRect>
#include <QRectF>
#include <QString>

class QPainter;

void DrawAnswerColumns(QPainter *painter, int group, int rows, int cols, QRectF area);
void DrawAnswerRows(QPainter *painter, int group, int rows, int cols, QRectF area);
void DrawNumberGrid(QPainter *painter, int rows, int cols, QRectF area);
void DrawTitledFrame(QPainter *painter, QRect rect, QString title);

/*
 * Overrides the mark layer's requests without calling the base: some are logged by name, moves and
 * the mark type are kept as values, the rest are dropped.
 */
#pragma once
// Records what a view or pane asks of its annotation layers.
#include "VideoMarkLayer.h"

#include <QStringList>

class FakeMarkLayer : public VideoMarkLayer
{
public:
    // In call order, repeats included.
    QStringList calls;
    int markType = 0;
    void SetViewMatrix(const QTransform &, QRect) override {}
    void ZoomMarks(float, QPoint) override {}
    void RotateMarks(int, QPoint) override {}
    QPoint moved; // the sum of every move
    // Opposite moves cancel: (3, 0) then (-3, 0) leaves (0, 0), the same as no move.
    void MoveMarks(QPoint delta) override { moved += delta; }
    void ClearMarks() override { calls << QStringLiteral("ClearMarks"); }
    void FinishTextEdit() override { calls << QStringLiteral("FinishTextEdit"); }
    void HideTextEdit() override { calls << QStringLiteral("HideTextEdit"); }
    void SetMarkType(int type) override { markType = type; }
    void Undo() override { calls << QStringLiteral("Undo"); }
    void Redo() override { calls << QStringLiteral("Redo"); }
    void SetInputVisible(bool) override {}
};

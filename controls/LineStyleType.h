#pragma once

// Line style codes of the annotation tools.
enum LineStyleType { LineCurve = 1, LineStraight = 2, LineDashed = 3, LineArrow = 4, LineWave = 5 };

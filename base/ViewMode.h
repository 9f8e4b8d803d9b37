#pragma once

// What a press on a live or picture view does (QVideoShowWidget::SetMode).
enum class ViewMode : int {
    Move = 0,   // drag the picture
    Draw = 1,   // the annotation layer takes the input
    Select = 2, // rectangle selection
};

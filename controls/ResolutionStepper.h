#pragma once
// The Wi-Fi bottom bar's resolution stepper as the main window, the video page and the wheel
// see it. The USB bar has none; callers ask the page for it and get null there.
class ResolutionStepper {
public:
    virtual ~ResolutionStepper() = default;

    virtual int ResolutionCount() const = 0;
    // The count the main window reports once the camera's list is known; repaints the stepper.
    virtual void SetResolutionCount(int count) = 0;
    // n is a 0-based position in the camera's list (largest picture first); -1 while unknown.
    virtual void SetCurIndex(int n) = 0;
    // After live frames, on the GUI thread (the frame router posts it, at most one pending).
    virtual void UpdateResolutionLabel() = 0;
    // Buttons 113/114 and the resolution slider react only while enabled.
    virtual void SetEnable(bool on) = 0;
};

#pragma once
// What the program knows of camera models, by model id (letter case aside): their picture
// presets, which stand portrait, and what a device button does.
#include <QString>

#include <array>
#include <initializer_list>
#include <optional>

class CameraModels
{
public:
    static bool Is(const QString &model, std::initializer_list<const char *> ids);
    // Brightness, contrast and sharpness of the model's preset for picture mode 0..2.
    static std::optional<std::array<int, 3>> Preset(const QString &model, int mode);
    static bool IsPortrait(const QString &model);
    // The command id a device button posts; 0 for none, kRecordButton for the recording.
    static int ButtonCommand(const QString &model, int button);
    static constexpr int kRecordButton = -1;
};

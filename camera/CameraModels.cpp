/*
 * Looks up a camera's presets, orientation and button commands in constant lists, matching the
 * model id through Is and keeping no state.
 */
#include "CameraModels.h"

namespace {

struct ModelPreset {
    std::initializer_list<const char *> models;
    int values[3][3]; // per picture mode: brightness, contrast, sharpness
};

const ModelPreset kPresets[] = {
    {{"10A1", "10A0"}, {{0, 32, 3}, {0, 46, 3}, {16, 32, 1}}},
    {{"10A4", "08A2"}, {{0, 32, 16}, {-10, 50, 16}, {10, 26, 10}}},
    {{"05A5", "05A0", "0550"}, {{0, 32, 34}, {-24, 80, 34}, {10, 28, 20}}},
    {{"0591"}, {{0, 42, 34}, {-10, 60, 42}, {0, 28, 20}}},
};

} // namespace

bool CameraModels::Is(const QString &model, std::initializer_list<const char *> ids)
{
    for (const char *id : ids)
        if (model.compare(QLatin1String(id), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<std::array<int, 3>> CameraModels::Preset(const QString &model, int mode)
{
    // mode indexes the preset's rows directly, so a value outside 0..2 is refused first.
    if (mode < 0 || mode > 2)
        return std::nullopt;
    // The first entry listing the model wins: "08a2" in mode 1 gives -10, 50, 16.
    for (const ModelPreset &p : kPresets)
        if (Is(model, p.models))
            return std::array<int, 3>{p.values[mode][0], p.values[mode][1], p.values[mode][2]};
    return std::nullopt;
}

bool CameraModels::IsPortrait(const QString &model)
{
    return Is(model, {"0591", "08A1", "10A0", "10A4"});
}

int CameraModels::ButtonCommand(const QString &model, int button)
{
    // A 10A4 has its own list, in which button 1 gives 0 and so does not record; elsewhere button
    // 1 gives kRecordButton and button 2 gives 60.
    if (Is(model, {"10a4"})) {
        switch (button) {
        case 2: return 110;
        case 3: return 112;
        case 8: return 60;
        case 9: return 41;
        default: return 0;
        }
    }
    return button == 1 ? kRecordButton : button == 2 ? 60 : 0;
}

// Camera models, their presets and fixed sizes, and the camera properties of OvInterface.
#include "OvInterface.h"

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

bool isModel(const QString &model, std::initializer_list<const char *> ids)
{
    for (const char *id : ids)
        if (model.compare(QLatin1String(id), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const ModelPreset *presetOf(const QString &model)
{
    for (const ModelPreset &p : kPresets)
        if (isModel(model, p.models))
            return &p;
    return nullptr;
}

// Property index to library id; index 3 is a camera control, the others proc-amp.
constexpr int kPropertyIds[5] = {1, 2, 5, 1, 6};
constexpr int kNoProperty = -10000;

} // namespace

QString OvInterface::GetModelPid()
{
    {
        std::lock_guard lock(m_infoMutex);
        if (!m_modelId.isEmpty())
            return m_modelId;
    }
    const QString model = ModelIdOf(GetDevDisplayName());
    if (model.isEmpty())
        return {};
    m_portrait.store(isModel(model, {"0591", "08A1", "10A0", "10A4"}));
    std::lock_guard lock(m_infoMutex);
    m_modelId = model;
    return model;
}

QString OvInterface::ModelIdOf(const QString &displayName)
{
    if (displayName.size() <= 4)
        return {};
    const int at = displayName.indexOf(QLatin1String("&pid_"));
    return at >= 0 ? displayName.mid(at + 5, 4) : displayName.mid(4, 4);
}

void OvInterface::LoadModelPreset()
{
    SelectModelPreset(1);
}

bool OvInterface::SelectModelPreset(int mode)
{
    if (mode < 0 || mode > 2)
        return false;
    QString model;
    {
        std::lock_guard lock(m_infoMutex);
        model = m_modelId;
    }
    const ModelPreset *preset = presetOf(model);
    if (!preset)
        return false;
    m_presetBrightness = preset->values[mode][0];
    m_presetContrast = preset->values[mode][1];
    m_presetSharpness = preset->values[mode][2];
    m_presetHeld = true;
    return true;
}

void OvInterface::ApplyModelPreset()
{
    if (!m_presetHeld)
        return;
    SetVideoProperty(0, m_presetBrightness);
    SetVideoProperty(1, m_presetContrast);
    SetVideoProperty(2, m_presetSharpness);
}

QSize OvInterface::GetResolutionSize(int index)
{
    if (m_commands)
        return m_commands->GetResolutionSize(index);
    if (!IsMainCameraOpen())
        return {0, 0};
    const int count = QueryResolutionCount();
    const QString model = GetModelPid();
    if (isModel(model, {"62C0", "050C"}))
        return {2592, 1944};
    if (isModel(model, {"1050", "1051", "1510"})) {
        if (m_outputType.exchange(2) != 2)
            InvalidateResolutionCount();
        if (index == 0)
            return isModel(model, {"1510"}) ? QSize(4416, 3312) : QSize(3648, 2736);
    }
    if (count < 0 || index < -1 || index > count - 1)
        return {0, 0};
    const int type = m_outputType.load();
    return {m_usb->ResolutionWidth(type, index), m_usb->ResolutionHeight(type, index)};
}

bool OvInterface::PropertyAccessRefused(int i) const
{
    return IsDeviceRemoved() || i < 0 || i > 4 || !HasControls();
}

int OvInterface::GetVideoProperty(int i) const
{
    if (PropertyAccessRefused(i))
        return kNoProperty;
    return i == 3 ? m_controls->GetCameraControl(kPropertyIds[i], 4) : m_controls->GetProcAmp(kPropertyIds[i], 4);
}

int OvInterface::GetVideoPropertyMin(int i) const
{
    if (PropertyAccessRefused(i))
        return kNoProperty;
    return i == 3 ? m_controls->GetCameraControl(kPropertyIds[i], 1) : m_controls->GetProcAmp(kPropertyIds[i], 1);
}

int OvInterface::GetVideoPropertyMax(int i) const
{
    if (PropertyAccessRefused(i))
        return kNoProperty;
    return i == 3 ? m_controls->GetCameraControl(kPropertyIds[i], 2) : m_controls->GetProcAmp(kPropertyIds[i], 2);
}

void OvInterface::SetVideoProperty(int i, int value)
{
    if (PropertyAccessRefused(i))
        return;
    if (i == 3) {
        m_controls->SetCameraControl(1, value, false);
        return;
    }
    m_controls->SetProcAmp(kPropertyIds[i], value);
    if (i == 0)
        for (int id = 11; id <= 14; ++id)
            m_controls->SetProcAmp(id, 60);
}

void OvInterface::SetAutoExposure(bool on)
{
    if (IsDeviceRemoved() || !HasControls())
        return;
    m_controls->SetCameraControl(1, 0, on);
}

bool OvInterface::IsExposureSupported() const
{
    return !IsDeviceRemoved() && HasControls() && m_controls->GetCameraControl(1, 2) < 10001;
}

bool OvInterface::IsFocusSupported() const
{
    return !IsDeviceRemoved() && HasControls() && m_controls->GetCameraControl(7, 2) < 10001;
}

void OvInterface::SetAutoFocus(bool on)
{
    if (IsFocusSupported())
        m_controls->SetCameraControl(7, 0, on);
}

int OvInterface::FocusOnce()
{
    return HasControls() ? m_controls->FocusOnce() : -1;
}

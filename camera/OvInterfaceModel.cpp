// Camera models, their presets and fixed sizes, and the camera properties of OvInterface.
#include "OvInterface.h"

#include "CameraModels.h"

namespace {

// Property index to library id; index 3 is a camera control, the others proc-amp.
constexpr int kPropertyIds[5] = {1, 2, 5, 1, 6};
// The three property getters return this in place of a value when access is refused, so callers
// must test for it before using the result.
constexpr int kNoProperty = -10000;

} // namespace

// Answers from the stored id when there is one, else parses the device's display name. An empty
// parse is not stored, so a later call tries again. The portrait flag and the id are set before
// ModelKnown goes out, so a directly connected slot already sees both.
QString OvInterface::GetModelPid()
{
    if (QString known = m_names.ModelId(); !known.isEmpty())
        return known;
    const QString model = ModelIdOf(GetDevDisplayName());
    if (model.isEmpty())
        return {};
    m_portrait.store(CameraModels::IsPortrait(model));
    m_names.SetModelId(model);
    emit ModelKnown(model);
    return model;
}

QString OvInterface::ModelIdOf(const QString &displayName)
{
    // Without the marker the id is taken from position 4, so a shorter name has nothing to give.
    if (displayName.size() <= 4)
        return {};
    const int at = displayName.indexOf(QLatin1String("&pid_"));
    // The marker is five characters long: in "abc&pid_1234" it is found at 3, and the four
    // characters from 8 give "1234".
    return at >= 0 ? displayName.mid(at + 5, 4) : displayName.mid(4, 4);
}

void OvInterface::LoadModelPreset()
{
    SelectModelPreset(1);
}

bool OvInterface::SelectModelPreset(int mode)
{
    const auto preset = CameraModels::Preset(m_names.ModelId(), mode);
    // A mode without a preset leaves the earlier one in place; the return value tells the two
    // cases apart.
    if (preset)
        m_preset = preset;
    return preset.has_value();
}

void OvInterface::ApplyModelPreset()
{
    // With no preset chosen the loop does not run at all; the three values go to properties 0 to
    // 2.
    for (int i = 0; m_preset && i < 3; ++i)
        SetVideoProperty(i, (*m_preset)[size_t(i)]);
}

QSize OvInterface::GetResolutionSize(int index)
{
    // When m_commands is set it answers alone, and neither the fixed sizes nor the USB link is
    // asked.
    if (m_commands)
        return m_commands->GetResolutionSize(index);
    if (!IsMainCameraOpen())
        return {0, 0};
    const int count = QueryResolutionCount();
    const QString model = GetModelPid();
    // These models report one size whatever the index, even one outside the count.
    if (CameraModels::Is(model, {"62C0", "050C"}))
        return {2592, 1944};
    if (CameraModels::Is(model, {"1050", "1051", "1510"})) {
        // The exchange drops the stored count only when the type really changes, not on each call.
        if (m_outputType.exchange(2) != 2)
            InvalidateResolutionCount();
        if (index == 0)
            return CameraModels::Is(model, {"1510"}) ? QSize(4416, 3312) : QSize(3648, 2736);
    }
    // Index -1 is let through to the library; with a count of 3 the accepted range is -1 to 2.
    if (count < 0 || index < -1 || index > count - 1)
        return {0, 0};
    const int type = m_outputType.load();
    return {m_usb->ResolutionWidth(type, index), m_usb->ResolutionHeight(type, index)};
}

// Must come before any use of kPropertyIds or m_controls: it keeps the index within 0..4 and makes
// sure the controls exist.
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
    // The exposure control takes the false where SetAutoExposure passes its switch, so setting a
    // value also asks for manual mode.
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
    // Supported means that the maximum, selector 2 as in GetVideoPropertyMax, lies below 10001.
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

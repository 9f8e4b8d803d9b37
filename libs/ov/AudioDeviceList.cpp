/*
 * Builds the device list either from the environment variable or from ALSA's name hints, keeping
 * the order in which the entries come.
 */
#include "AudioDeviceList.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <memory>

namespace ov {

namespace {

std::string hintText(void *hint, const char *id)
{
    // ALSA allocates the hint text with malloc and leaves freeing it to the caller; an absent hint
    // becomes an empty string.
    std::unique_ptr<char, decltype(&std::free)> v(snd_device_name_get_hint(hint, id), &std::free);
    return v ? std::string(v.get()) : std::string();
}

} // namespace

std::vector<AudioDevice> AudioDeviceList::devices()
{
    std::vector<AudioDevice> out;
    if (const char *fake = std::getenv("OV_AUDIO_DEVICES")) {
        std::string list(fake);
        size_t start = 0;
        while (start < list.size()) {
            size_t end = list.find(';', start);
            if (end == std::string::npos)
                end = list.size();
            // Empty pieces are skipped, so "Mic A;;Mic B" gives two devices, both with an empty
            // pcm.
            if (end > start)
                out.push_back({list.substr(start, end - start), std::string()});
            start = end + 1;
        }
        return out;
    }
    void **hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints)
        return out;
    for (void **h = hints; *h; ++h) {
        const std::string name = hintText(*h, "NAME");
        const std::string io = hintText(*h, "IOID");
        // No IOID means the device does both directions.
        if (name.empty() || name == "null" || (!io.empty() && io != "Input"))
            continue;
        std::string desc = hintText(*h, "DESC");
        for (char &c : desc)
            if (c == '\n')
                c = ' ';
        // The shown text carries the ALSA name in brackets, which tells devices with equal
        // descriptions apart; pcm keeps the bare name for opening.
        out.push_back({desc.empty() ? name : desc + " (" + name + ")", name});
    }
    snd_device_name_free_hint(hints);
    return out;
}

} // namespace ov

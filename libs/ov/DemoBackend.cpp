/*
 * Turns a settings text into a fixed list of demo cameras and looks them up by key. Parsed entries
 * go to the constructor, which creates one camera for each, numbered from a process-wide counter.
 * The list doesn't change after construction: removal is a flag on the camera, which presentKeys
 * honours and probe ignores.
 */
#include "DemoBackend.h"

#include "DemoScene.h"
#include "ov.h"

#include <atomic>
#include <cctype>
#include <cstdio>

namespace ov {
namespace {

std::string trimmed(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// An empty string fails, so empty text is not taken for a count and never reaches std::stoi.
bool allOf(const std::string &s, int (*pred)(int))
{
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (!pred(c))
            return false;
    return true;
}

std::atomic<int> g_serial{0};

} // namespace

int DemoBackend::nextSerial()
{
    return ++g_serial;
}

bool DemoBackend::parse(const std::string &text, std::vector<Entry> &entries, std::string &error)
{
    entries.clear();
    const std::string t = trimmed(text);
    if (allOf(t, isdigit)) {
        // More than three digits become 1000, which is out of range, so std::stoi cannot overflow.
        // Leading zeros count too: "0016" is refused.
        const int n = t.size() > 3 ? 1000 : std::stoi(t);
        if (n < 1 || n > kMaxCameras) {
            error = "count \"" + t + "\" is not 1.." + std::to_string(kMaxCameras);
            return false;
        }
        for (int i = 0; i < n; ++i) {
            char model[8];
            // The number is in hex: the tenth camera is de0a, the sixteenth de10.
            std::snprintf(model, sizeof model, "de%02x", i + 1);
            entries.push_back({model, i == 0 ? 1 : 2});
        }
        return true;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = t.find(',', start);
        const std::string raw = t.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string e = trimmed(raw);
        const size_t colon = e.find(':');
        const std::string model = colon == std::string::npos ? e : trimmed(e.substr(0, colon));
        // Without a colon the type stays empty and fails the type check below.
        const std::string type = colon == std::string::npos ? "" : trimmed(e.substr(colon + 1));
        if (model.size() != 4 || !allOf(model, isxdigit)) {
            error = "entry \"" + e + "\": the model id must be 4 hex digits";
            return false;
        }
        if (type.size() != 1 || type[0] < '1' || type[0] > '3') {
            error = "entry \"" + e + "\": the type must be 1, 2 or 3";
            return false;
        }
        entries.push_back({model, type[0] - '0'});
        // Checked after the push, so the seventeenth entry is the one named in the message.
        if (int(entries.size()) > kMaxCameras) {
            error = "entry \"" + e + "\": more than " + std::to_string(kMaxCameras) + " cameras";
            return false;
        }
        if (comma == std::string::npos)
            break;
        // After a trailing comma start equals t.size(), where substr still returns an empty
        // string; the next pass then refuses that empty entry.
        start = comma + 1;
    }
    return true;
}

std::unique_ptr<DemoBackend> DemoBackend::fromText(const std::string &text)
{
    std::vector<Entry> entries;
    std::string error;
    if (!parse(text, entries, error)) {
        std::fprintf(stderr, "ov: OV_DEMO_CAMERAS refused: %s\n", error.c_str());
        ovWriteInfo(3, "OV_DEMO_CAMERAS refused: %s", error.c_str());
        // parse can fail with earlier entries already stored; clearing them keeps a half-read list
        // from becoming cameras.
        entries.clear();
    }
    return std::make_unique<DemoBackend>(std::move(entries));
}

DemoBackend::DemoBackend(std::vector<Entry> entries)
{
    if (!entries.empty())
        DemoScene::loadPageArt();
    for (const auto &e : entries)
        m_cameras.push_back(DemoCamera::create(e.model, e.type, nextSerial()));
}

std::vector<std::string> DemoBackend::presentKeys()
{
    std::vector<std::string> keys;
    for (const auto &c : m_cameras)
        if (!c->removed.load())
            keys.push_back(c->info().key);
    return keys;
}

std::shared_ptr<CameraSource> DemoBackend::probe(const std::string &key)
{
    for (const auto &c : m_cameras)
        if (c->info().key == key)
            return c;
    return nullptr;
}

} // namespace ov

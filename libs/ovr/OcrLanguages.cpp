/*
 * Translates between a bit mask of languages and Tesseract's language names, and finds the folder
 * with their data. Bit i of a mask stands for entry i of kNames throughout, so the order of that
 * table must match the masks callers hold. installed builds a mask from the data files present,
 * and available turns a mask into a language list, leaving out those without data.
 */
#include "OcrLanguages.h"

#include "ov.h"

#include <array>
#include <cstdlib>
#include <filesystem>

namespace {
// Same order as the languages offered in the settings dialog.
constexpr std::array<const char *, 12> kNames = {"eng", "chi_sim", "chi_tra", "tha", "deu", "rus",
                                                 "ell", "kor", "spa", "por", "ita", "swe"};
}

std::string OcrLanguages::systemDataFolder()
{
    return "/usr/share/tesseract-ocr/5/tessdata";
}

std::string OcrLanguages::dataFolder()
{
    const char *prefix = std::getenv("TESSDATA_PREFIX");
    // A variable that is set but empty counts as unset.
    if (prefix && *prefix)
        return prefix;
    return systemDataFolder();
}

std::string OcrLanguages::glyphlessFontFile(const std::string &folder)
{
    // A folder holding only traineddata falls back to the system's copy.
    std::error_code ec;
    const auto file = std::filesystem::path(folder) / "pdf.ttf";
    // The error_code form returns false for a missing or unreadable path instead of throwing.
    return std::filesystem::is_regular_file(file, ec) ? file.string()
                                                      : systemDataFolder() + "/pdf.ttf";
}

std::vector<std::string> OcrLanguages::names(int mask)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < kNames.size(); ++i) {
        // Mask 5 has bits 0 and 2 and gives "eng" and "chi_tra". Bits beyond the table are
        // ignored.
        if (mask & (1 << i))
            out.emplace_back(kNames[i]);
    }
    return out;
}

namespace {
bool hasData(const std::string &folder, const std::string &name)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(folder) / (name + ".traineddata"), ec);
}
} // namespace

int OcrLanguages::installed(const std::string &folder)
{
    int mask = 0;
    for (size_t i = 0; i < kNames.size(); ++i)
        if (hasData(folder, kNames[i]))
            mask |= 1 << i;
    return mask;
}

std::string OcrLanguages::available(int mask, const std::string &folder)
{
    std::string joined;
    for (const std::string &name : names(mask)) {
        // Mask 17 gives "eng+deu", or "eng" alone when deu has no data file. The result is empty
        // when no language is left.
        if (!hasData(folder, name)) {
            ovWriteInfo(2, "ovr: no traineddata for %s in %s, language skipped", name.c_str(),
                        folder.c_str());
            continue;
        }
        if (!joined.empty())
            joined += '+';
        joined += name;
    }
    return joined;
}

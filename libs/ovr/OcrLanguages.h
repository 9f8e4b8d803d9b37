#pragma once
// The language mask of the settings and the traineddata it needs.
#include <string>
#include <vector>

class OcrLanguages {
public:
    // The data folder: $TESSDATA_PREFIX when set, else the system's.
    static std::string dataFolder();
    static std::string systemDataFolder();

    // The recognizer's glyph-less PDF font: in folder, else the system's copy.
    static std::string glyphlessFontFile(const std::string &folder);

    // Traineddata names for the bits 0..11 of mask, in bit order.
    static std::vector<std::string> names(int mask);

    // Mask of the languages with traineddata in folder.
    static int installed(const std::string &folder);

    // Names of mask joined with "+", skipping (and logging) those without
    // traineddata in folder. Empty when none is left.
    static std::string available(int mask, const std::string &folder);
};

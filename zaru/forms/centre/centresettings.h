#pragma once

// The layout a centre window remembers in the client's local settings file (installation root +
// "REDav\setting.ini"): under "CONST" the height of its related-items panel, the width of its
// bookmark panel and its page size, each key led by the centre's settings name; under a section
// of that name the caption of the related tab last shown and the width of each detail grid. Every
// other section and key of the file stays as it is.

#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

class ZARU_EXPORT TCentreSettings {
public:
    static constexpr std::int32_t kDefaultBottom = 240;
    static constexpr std::int32_t kDefaultLeft = 180;
    static constexpr std::int32_t kDefaultPageSize = 20;

    std::int32_t Bottom = kDefaultBottom;
    std::int32_t Left = kDefaultLeft;
    std::int32_t PageSize = kDefaultPageSize;
    std::string LastRelatedTab;
    // Detail-grid widths by the related item's name; written only.
    std::map<std::string, std::int32_t> DetailWidths;

    // The file below the installation root, found without regard to letter case.
    static std::filesystem::path File();
    // A missing file or key reads as the defaults.
    static TCentreSettings Read(
        const std::filesystem::path& File, const std::string& SettingsName, const std::string& RelatedItemsIni);
    // Reads the file again and writes it whole through a temporary file.
    void Write(
        const std::filesystem::path& File, const std::string& SettingsName, const std::string& RelatedItemsIni) const;
    // A detail grid's width as a related item reads it: Default when nothing is stored.
    static std::int32_t DetailWidth(const std::filesystem::path& File, const std::string& MainIniName,
        const std::string& ItemName, std::int32_t Default);
};

#pragma once
// One generation of a profile on disk: its full file and the patch file of the same stamp.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace steplog {

struct SaveEntry {
    std::optional<std::filesystem::path> mainFile;   // "<name>.<stamp>.json.zip"
    std::optional<std::filesystem::path> patchFile;  // "<name>.<stamp>.patch.json.zip"
};

// Both paths of the generation `stamp` of profile `name` in `storageDir` (neither needs to exist).
SaveEntry MakeSaveEntry(const std::filesystem::path& storageDir, std::string_view name,
                        std::string_view stamp);

}  // namespace steplog

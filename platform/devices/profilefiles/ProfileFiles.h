#pragma once
// Files the player keeps outside the app (an exported profile, a profile to import), handed over
// the way the platform does it. The desktop writes into a folder the player finds in a file manager
// (the XDG documents folder, else downloads, else home) and reads a path the app asks for; a
// browser downloads the file and offers its own file chooser. Which backend a build has is chosen
// when it is configured; the app asks HasChooser() whether to show its own path entry.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace steplog::ProfileFiles {

// What became of a file handed to the player: where it went ("/home/p/Documents/P.steplog.json",
// or the download's name), or why it could not be written.
struct Saved {
    bool ok = false;
    std::string where;
    std::string problem;
};

// Hands `bytes` to the player as `fileName`. The desktop writes it into Folder(), never over a
// file there: a taken name becomes "NAME (2).steplog.json", "NAME (3)..." (the part before the
// first dot numbered). The browser starts a download of that name.
Saved Save(const std::string& fileName, std::string_view bytes);

// The folder exports go to and a path entry starts in; empty where files are not in folders.
std::filesystem::path Folder();

// Whether the platform has a file chooser of its own (Choose); without one the app asks for a path
// and reads it with Read.
bool HasChooser();

// A file the player chose: its name, and its bytes or why they were not read (too large).
struct Chosen {
    std::string fileName;
    std::string bytes;
    std::string problem;
};
// Opens the platform's file chooser; `done` runs on the app's thread once a file is chosen (not
// when the player cancels). Files over maxBytes are not read.
void Choose(size_t maxBytes, std::function<void(const Chosen&)> done);

// The contents of the file at `path` (a regular file of at most maxBytes); nothing, and `problem`
// for the player, otherwise.
std::optional<std::string> Read(const std::filesystem::path& path, size_t maxBytes, std::string& problem);

}  // namespace steplog::ProfileFiles

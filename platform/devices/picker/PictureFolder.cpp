/*
 * Lists the pictures of a folder for the picture browser and decides which folder it opens in.
 * BrowserStartFolder asks LastPictureFolder for the folder stored by RememberPictureFolder and
 * falls back to PicturesFolder. The stored folder and the desktop's own folder settings are both
 * found through ConfigHome, so the environment is read anew on each call.
 */
#include "platform/devices/picker/PictureFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"

namespace steplog {

namespace fs = std::filesystem;

namespace {

bool IsPictureName(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

fs::path HomeFolder() {
    // An unset or empty HOME gives the root folder, so callers get an absolute path to build on in
    // that case.
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) : fs::path("/");
}

fs::path ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, since it would mean a different place for each
    // working directory.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg);
    return HomeFolder() / ".config";
}

fs::path SettingsFile() {
    return ConfigHome() / "steplog" / "picker.json";
}

}  // namespace

std::vector<PictureEntry> ListPictures(const fs::path& folder) {
    std::vector<PictureEntry> out;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return out;
    for (const fs::directory_entry& entry : it) {
        if (!IsPictureName(entry.path())) continue;
        struct stat st;
        // stat follows symbolic links, so a link to a picture is listed while a broken link or a
        // folder named like a picture is skipped.
        if (stat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        PictureEntry e;
        e.path = entry.path();
        e.name = entry.path().filename().string();
        // Widening to 64 bits comes before the multiplication. 1,700,000,000 seconds make 1.7e18
        // nanoseconds, below the int64_t limit of about 9.2e18.
        e.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        e.modified = DateTime::FromUnixLocal(st.st_mtim.tv_sec);
        e.size = static_cast<uintmax_t>(st.st_size);
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const PictureEntry& a, const PictureEntry& b) {
        // Nanoseconds put pictures saved within the same second in order; equal times fall back to
        // the name so that the listing stays the same between calls.
        if (a.modifiedNs != b.modifiedNs) return a.modifiedNs > b.modifiedNs;
        return a.name < b.name;
    });
    return out;
}

fs::path PicturesFolder() {
    std::error_code ec;
    if (auto text = ReadFile(ConfigHome() / "user-dirs.dirs", 1 << 16)) {
        size_t at = text->find("XDG_PICTURES_DIR=\"");
        // The key must begin a line, so a commented-out setting such as #XDG_PICTURES_DIR= is not
        // taken.
        if (at != std::string::npos && (at == 0 || (*text)[at - 1] == '\n')) {
            // 18 is the length of the key with its equals sign and opening quote, so start is the
            // first character of the value.
            size_t start = at + 18, end = text->find('"', start);
            if (end != std::string::npos) {
                std::string value = text->substr(start, end - start);
                // Just a leading $HOME is expanded: with HOME=/home/me, "$HOME/Photos" becomes
                // "/home/me/Photos". A value that is still relative or names no existing folder
                // falls through to the defaults below.
                if (value.rfind("$HOME", 0) == 0) value = HomeFolder().string() + value.substr(5);
                fs::path dir(value);
                if (dir.is_absolute() && fs::is_directory(dir, ec)) return dir;
            }
        }
    }
    fs::path pictures = HomeFolder() / "Pictures";
    if (fs::is_directory(pictures, ec)) return pictures;
    return HomeFolder();
}

std::optional<fs::path> LastPictureFolder() {
    auto text = ReadFile(SettingsFile(), 1 << 16);
    if (!text) return std::nullopt;
    JsonReadResult read = ReadJson(*text);
    if (!read || !read.value->IsObject()) return std::nullopt;
    const Json& folder = (*read.value)["lastFolder"];
    if (!folder.IsString() || folder.AsString().empty()) return std::nullopt;
    // Stored with JSON's escapes for quote and backslash only.
    std::string value;
    const std::string& raw = folder.AsString();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
        value += raw[i];
    }
    fs::path dir(value);
    std::error_code ec;
    // The folder may have been removed or unmounted since it was stored, so it is checked again on
    // each read.
    if (!dir.is_absolute() || !fs::is_directory(dir, ec)) return std::nullopt;
    return dir;
}

bool RememberPictureFolder(const fs::path& folder) {
    std::string escaped;
    for (char c : folder.string()) {
        // Escaped here by hand to match LastPictureFolder, which drops the backslash and keeps
        // what follows. Control characters are refused because that simple scheme would read \n
        // back as the letter n.
        if (c == '"' || c == '\\') escaped += '\\';
        if (static_cast<unsigned char>(c) < 0x20) return false;  // not a folder worth keeping
        escaped += c;
    }
    Json doc = Json::MakeObject();
    doc.Add("lastFolder", Json(escaped));
    fs::path file = SettingsFile();
    if (!WriteFileAtomic(file, WriteJson(doc))) return false;
    std::error_code ec;
    // Restricts the file to its owner. A failure here is ignored, since the folder has already
    // been stored.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    return true;
}

fs::path BrowserStartFolder() {
    if (auto last = LastPictureFolder()) return *last;
    return PicturesFolder();
}

}  // namespace steplog

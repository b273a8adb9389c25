/*
 * Writes a profile out as one text document and turns such a file, plain or gzipped, back into a
 * new profile. Import ties the parts together: it puts the text into a ParsedDocument, has
 * CheckDocument parse it there, derives a name with SuggestedName and FreeName, and passes the
 * same document on to Profiles. Nothing is created before the document is accepted and a free name
 * found.
 */
#include "profile/ProfileFile.h"

#include <cctype>

#include "catalogue/JsonTape.h"
#include "platform/base/DateTime.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "profile/GZip.h"
#include "profile/Profiles.h"

namespace steplog::ProfileFile {
namespace {

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    return true;
}

void DropEnd(std::string_view& text, std::string_view end) {
    if (EndsWithNoCase(text, end)) text.remove_suffix(end.size());
}

// " (2)" or "(12)" at the end, as browsers and file managers name a second copy.
void DropCopyNumber(std::string_view& text) {
    if (text.empty() || text.back() != ')') return;
    size_t open = text.rfind('(');
    // Something must stand between the parentheses: in "P (2)" open is 2 and the size 5, so it
    // goes on, while "P ()" has size 4 and stays whole.
    if (open == std::string_view::npos || open + 2 >= text.size()) return;
    for (size_t i = open + 1; i + 1 < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return;
    text = text.substr(0, open);
}

bool IsGzip(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

}  // namespace

std::string FileName(std::string_view profileName) {
    return std::string(profileName) + ".steplog.json";
}

std::string SuggestedName(std::string_view fileName) {
    std::string_view base = fileName;
    if (size_t slash = base.find_last_of("/\\"); slash != std::string_view::npos)
        base.remove_prefix(slash + 1);
    // Endings come off in any order and any number: "P (2).steplog.json", "P.steplog (2).json".
    for (size_t before = std::string_view::npos; before != base.size();) {
        // A pass can only shorten base, so the loop ends with the first pass that removes nothing.
        // "P.steplog (2).json" loses ".json" and " (2)" in the first pass and ".steplog" in the
        // second; the third leaves "P" as it is.
        before = base.size();
        for (std::string_view end : {".zip", ".json", ".patch", ".steplog"}) DropEnd(base, end);
        DropCopyNumber(base);
        while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
        // A generation's own file: "NAME.yyMMdd-HHmmss".
        if (size_t dot = base.rfind('.');
            dot != std::string_view::npos && ParseFileStamp(base.substr(dot + 1)))
            base = base.substr(0, dot);
    }
    std::string name;
    // Works on bytes, so a UTF-8 character outside ASCII is refused byte by byte and still gives
    // at most one blank. "My-profile!!" becomes "My profile ", whose last blank is popped below.
    for (unsigned char c : base) {
        bool kept = std::isalnum(c) || c == '_';
        if (kept && c < 0x80)
            name += static_cast<char>(c);
        else if (!name.empty() && name.back() != ' ')
            name += ' ';
    }
    // The cut comes before the trimming because it can itself leave a blank at the end.
    if (name.size() > Profiles::kMaxNameLength) name.resize(Profiles::kMaxNameLength);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name.empty() ? std::string("Imported profile") : name;
}

std::string FreeName(const Profiles& profiles, std::string_view name) {
    for (int n = 1; n < 1000; ++n) {
        std::string candidate(name);
        if (n > 1) {
            // The name gives way to the number, so the candidate keeps within the longest name.
            // Blanks at the cut go too, leaving one before the number.
            std::string suffix = " " + std::to_string(n);
            if (candidate.size() + suffix.size() > Profiles::kMaxNameLength)
                candidate.resize(Profiles::kMaxNameLength - suffix.size());
            while (!candidate.empty() && candidate.back() == ' ') candidate.pop_back();
            candidate += suffix;
        }
        if (Profiles::IsValidProfileName(candidate) && !profiles.FindAnyCase(candidate)) return candidate;
    }
    return {};
}

std::optional<std::string> Document(const Profile& profile, std::string* problem) {
    std::string why;
    std::string text = profile.SavedText(true, &why);
    if (!why.empty()) {
        if (problem) *problem = why;
        return std::nullopt;
    }
    text += '\n';
    return text;
}

// Also fills document.tape. The tape points into document.text, so the text must not be changed or
// moved while the tape is in use.
std::string CheckDocument(Profile::ParsedDocument& document) {
    JsonReadOptions options;
    options.maxDepth = Profile::kMaxJsonDepth;
    options.maxValues = Profile::kMaxJsonValues;
    // Read onto a tape (no tree of values to build and free for a large profile).
    JsonTape& tape = document.tape;
    if (!tape.Read(document.text, options) || !tape.Root().IsObject())
        return "it does not hold a profile document";
    JsonTape::Node root = tape.Root();
    // One of these members is enough, but "charts" or "results" alone is not: both {} and
    // {"results": {}} are refused here.
    bool known = false;
    for (const char* member : {"version", "preferences", "sharedCharts", "tracks", "tracklist"})
        known = known || static_cast<bool>(root.Find(member));
    if (!known) return "it does not hold a profile document";
    // Asked before DocumentDamage, so a newer document is reported as newer even when its layout
    // would count as damaged here. A version that is not a number falls through to DocumentDamage,
    // which rejects it.
    if (JsonTape::Node version = root.Find("version");
        version.IsNumber() && version.AsDouble(0) > Profile::kVersion)
        return "it was written by a newer version of Steplog";
    if (std::string damage = Profile::DocumentDamage(root); !damage.empty())
        return "it is damaged: " + damage;
    // Reading the records themselves cannot fail past this point: a record the catalogue does
    // not know is kept as it is, a value that cannot be read is kept as text.
    return "";
}

ImportOutcome Import(Profiles& profiles, std::string_view fileName, std::string_view bytes) {
    ImportOutcome out;
    // The copy of out it returns still has a null profile, since that field is set only after the
    // last check.
    auto refuse = [&](const std::string& why) {
        out.problem = why;
        LogError("Profile file {0} not imported: {1}", fileName, why);
        return out;
    };
    if (!profiles.storageProblem().empty())
        return refuse("profiles cannot be saved on this device (" + profiles.storageProblem() + ")");
    if (bytes.size() > kMaxBytes)
        return refuse("it is larger than " + std::to_string(kMaxBytes >> 20) +
                      " MiB, more than a profile holds");
    if (bytes.empty()) return refuse("the file is empty");
    Profile::ParsedDocument document;
    if (IsGzip(bytes)) {
        GZip::Result text = GZip::DecompressFromBytes(bytes);
        if (!text) return refuse("its data is damaged or cut short (" + text.error + ")");
        document.text = std::move(*text.text);
    } else {
        document.text.assign(bytes);
    }
    if (std::string problem = CheckDocument(document); !problem.empty()) return refuse(problem);
    std::string name = FreeName(profiles, SuggestedName(fileName));
    if (name.empty()) return refuse("every variant of its name is taken");
    Profile* profile = profiles.CreateProfileFromBackup(name, document);
    if (!profile || !profile->isLoaded()) {
        // The reason is kept per thread and a later save clears it, so it is fetched at once on
        // this thread. It may be empty, and the message then goes without it.
        std::string why = Profile::LastSaveProblem();
        return refuse("it was read but could not be saved as a profile on this device" +
                      (why.empty() ? std::string() : " (" + why + ")"));
    }
    LogInfo("Imported profile {0} from {1}", name, fileName);
    out.profile = profile;
    out.name = name;
    return out;
}

}  // namespace steplog::ProfileFile

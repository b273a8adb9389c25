/*
 * Keeps saved games as files in one WebDAV folder. Each call that needs the server passes Submit
 * two functions: the first runs on the request thread with the shared Connection and fills an
 * Outcome, the second hands that Outcome to the caller's callback. Listings come from a PROPFIND
 * whose XML is parsed into entries, grouped by game name and joined with the small description
 * files. A commit uploads under a temporary name, reads the bytes back and only then moves them
 * over the game, so a failed upload leaves the stored game as it was.
 */
#include "platform/devices/savedgames/WebDavSavedGames.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/Log.h"
#include "platform/devices/savedgames/ExpatLibrary.h"
#include "platform/devices/savedgames/SavedGameFiles.h"
#include "platform/devices/savedgames/WebDavTransport.h"

namespace steplog {
namespace sg = savedgames;

namespace {

using Status = SavedGameRequestStatus;
using Failure = sg::HttpResponse::Failure;

// What a request's log line says it ended with: the HTTP status, else why none came.
std::string Ending(const sg::HttpResponse& r) {
    return r.failure == Failure::None ? std::to_string(r.http) : r.summary;
}

// Whether the host is this machine by its address itself: "localhost", a literal IPv4 address in
// 127.0.0.0/8 or the IPv6 loopback. A name that only starts like one ("127.0.0.1.example.org")
// is resolved by DNS and may be anywhere.
bool IsLoopbackHost(std::string_view host) {
    std::string text(host);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "localhost") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    // A URL writes an IPv6 host in brackets, "[::1]", which inet_pton would reject.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    in6_addr v6{};
    return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// A file name as one URL path segment: every byte but letters, digits and "-._~" as %XX.
std::string Escape(std::string_view text) {
    // A space becomes %20, so "My run.json.zip" turns into "My%20run.json.zip". A slash is escaped
    // too, so a name cannot add a path segment.
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for '%', two hex digits and the closing NUL. The unsigned loop variable keeps
            // bytes above 127 from being printed as negative numbers.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// %XX back to its byte; anything else as it stands.
std::string Unescape(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        int high = -1, low = -1;
        // Both digits must lie inside the text: "%2" at the end stays as it is, while "%2e"
        // becomes ".".
        if (text[i] == '%' && i + 2 < text.size()) {
            high = digit(text[i + 1]);
            low = digit(text[i + 2]);
        }
        if (high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// --- PROPFIND answers
struct DavEntry {
    // As the server sent it: still escaped, and either a path or a whole URL.
    std::string href;
    bool isCollection = false;
    // Empty when the server gave no usable value, which is not the same as a length of 0.
    std::optional<uint64_t> length;
    std::optional<DateTime> modified;
};

// Collects the entries of a multistatus answer while expat walks through it. The handlers are
// static because expat calls plain C functions; the parser object reaches them as user data.
// Properties wait in `length` and `modified` until their propstat closes, since its status decides
// whether they count.
struct MultiStatusParser {
    std::vector<DavEntry> entries;
    // Text since the last tag. It is emptied at each start and end tag, so an end handler sees
    // just what directly preceded its own tag.
    std::string text;
    bool inResponse = false;
    DavEntry current;
    bool okPropstat = true;
    std::optional<uint64_t> length;
    std::optional<DateTime> modified;

    // Gives the name without its namespace, "DAV:|href" as "href", or an empty view for foreign
    // elements, which then match no branch.
    static std::string_view Local(const char* name) {
        std::string_view n(name);
        // Expat joins the namespace and the local name with '|'; only DAV: elements count.
        if (n.rfind("DAV:|", 0) != 0) return {};
        return n.substr(5);
    }
    static void XMLCALL Start(void* self, const char* name, const char**) {
        auto& p = *static_cast<MultiStatusParser*>(self);
        std::string_view local = Local(name);
        p.text.clear();
        if (local == "response") {
            p.inResponse = true;
            p.current = {};
        } else if (local == "propstat") {
            // A response may hold several propstat blocks, typically one for found and one for
            // missing properties, so each begins with nothing held and counts as good unless its
            // status says otherwise.
            p.okPropstat = true;
            p.length.reset();
            p.modified.reset();
        } else if (local == "collection") {
            p.current.isCollection = true;
        }
    }
    static void XMLCALL End(void* self, const char* name) {
        auto& p = *static_cast<MultiStatusParser*>(self);
        std::string_view local = Local(name);
        if (!p.inResponse) return;
        if (local == "href") {
            // Servers may indent their XML, so the line breaks and spaces around a value are cut
            // off.
            p.current.href = Trimmed(p.text);
        } else if (local == "getcontentlength") {
            uint64_t value = 0;
            std::string t = Trimmed(p.text);
            bool digits =
                !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
            // A length that is empty or holds anything but digits is left out rather than read as
            // 0.
            if (digits) {
                for (char c : t) value = value * 10 + static_cast<uint64_t>(c - '0');
                p.length = value;
            }
        } else if (local == "getlastmodified") {
            std::string t = Trimmed(p.text);
            if (auto when = sg::ParseHttpDate(t)) p.modified = DateTime::FromUnixLocal(*when);
        } else if (local == "status") {
            // "HTTP/1.1 404 Not Found" marks properties the server does not have.
            std::string t = Trimmed(p.text);
            size_t space = t.find(' ');
            // Only the first digit of the code is looked at: "HTTP/1.1 200 OK" has a '2' after the
            // first space and is kept, "HTTP/1.1 404 Not Found" has a '4' and is dropped.
            p.okPropstat = space != std::string::npos && t.compare(space + 1, 1, "2") == 0;
        } else if (local == "propstat") {
            if (p.okPropstat) {
                // Only values that are present are copied, so a later good block without them does
                // not erase those of an earlier one.
                if (p.length) p.current.length = p.length;
                if (p.modified) p.current.modified = p.modified;
            }
        } else if (local == "response") {
            p.entries.push_back(p.current);
            p.inResponse = false;
        }
        p.text.clear();
    }
    // Expat may deliver one text in several pieces, for example around an entity such as "&amp;",
    // so each piece is appended.
    static void XMLCALL Chars(void* self, const char* s, int len) {
        static_cast<MultiStatusParser*>(self)->text.append(s, static_cast<size_t>(len));
    }
    static std::string Trimmed(const std::string& s) {
        size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    }
};

// Returns nothing when expat is missing or the XML is malformed, even if some entries had already
// been read: half a listing would look like games that are gone. A well-formed answer without
// responses gives an empty list.
std::optional<std::vector<DavEntry>> ParseMultiStatus(std::string_view xml) {
    MultiStatusParser parser;
    const sg::ExpatLibrary* expat = sg::Expat();
    if (!expat) return std::nullopt;
    // The separator must be the '|' that MultiStatusParser::Local looks for.
    XML_Parser xp = expat->ParserCreateNS("UTF-8", '|');
    if (!xp) return std::nullopt;
    expat->SetUserData(xp, &parser);
    expat->SetElementHandler(xp, &MultiStatusParser::Start, &MultiStatusParser::End);
    expat->SetCharacterDataHandler(xp, &MultiStatusParser::Chars);
    // The whole document goes in at once, hence the final flag. The length fits an int because
    // FolderListing's download is limited to 64 MiB.
    bool ok = expat->Parse(xp, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    expat->ParserFree(xp);
    if (!ok) return std::nullopt;
    return parser.entries;
}

// Names just the three properties the parser reads: the type tells folders from files, the other
// two give size and time.
constexpr const char* kPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:getcontentlength/><D:getlastmodified/>"
    "</D:prop></D:propfind>";

}  // namespace

// --- One request at a time over the transport's kept-alive connection
struct WebDavSavedGames::Connection {
    using Response = sg::HttpResponse;

    std::unique_ptr<sg::HttpTransport> transport;
    // Must end in '/', because UrlOf simply appends the escaped file name.
    std::string folderUrl;
    std::string folderPath;  // the URL's path, to tell the folder's own PROPFIND entry

    explicit Connection(const WebDavOptions& opts, std::string folder)
        : transport(sg::MakeHttpTransport(opts)), folderUrl(std::move(folder)) {
        // SignIn takes this path off the end of the URL to get the server part. It stays empty
        // when the URL cannot be parsed.
        if (auto parts = sg::ParseUrl(folderUrl)) folderPath = parts->path;
    }

    std::string UrlOf(std::string_view fileName) { return folderUrl + Escape(fileName); }

    // method: GET, PUT, PROPFIND, MOVE, DELETE, MKCOL. `body` is sent for PUT and PROPFIND.
    Response Perform(const char* method, const std::string& url, std::vector<std::string> headers,
                     std::string_view body = {}, uint64_t maxBody = sg::kMaxDataBytes) {
        if (std::string_view(method) == "PROPFIND")
            headers.push_back("Content-Type: application/xml; charset=utf-8");
        return transport->Perform(method, url, std::move(headers), body, maxBody);
    }
};

// What one piece of work produced. The request thread fills it and the answer reads it afterwards,
// so the two never work on it at the same time. Each operation uses only the result fields it
// needs.
struct WebDavSavedGames::Outcome {
    Status status = Status::Success;
    std::string error;             // why it failed, for LastError
    std::vector<std::string> log;  // request lines for the service's log
    std::vector<std::string> warnings;
    bool flag = false;
    SavedGameMetadata game;
    std::vector<SavedGameMetadata> games;
    std::string data;
    StagedCommit staged;

    // Records the request; false (status and error set) when it failed. `accepted` lists the HTTP
    // codes that count as success besides 2xx.
    bool Check(const Connection::Response& r, const char* method, std::string_view what,
               std::initializer_list<long> accepted = {}) {
        // Logged before the verdict, so failed requests show up in the log as well.
        log.push_back(
            fmt::format("WebDAV {} {}: {} in {} sec", method, what, Ending(r), FormatSeconds(r.seconds)));
        if (r.failure == Failure::None) {
            if (r.http >= 200 && r.http < 300) return true;
            for (long a : accepted)
                if (r.http == a) return true;
            Fail(HttpStatus(r.http), HttpText(r.http, what));
            return false;
        }
        switch (r.failure) {
            case Failure::TooLarge:
                Fail(Status::BadInputError,
                     fmt::format("{} is larger than {} MiB", what, sg::kMaxDataBytes >> 20));
                break;
            case Failure::Timeout:
                Fail(Status::TimeoutError, fmt::format("the server did not answer in time ({})", r.detail));
                break;
            case Failure::CannotConnect:
                Fail(Status::InternalError, fmt::format("cannot reach the server ({})", r.detail));
                break;
            case Failure::Untrusted:
                Fail(Status::InternalError,
                     fmt::format("the server's certificate is not trusted ({})", r.detail));
                break;
            case Failure::CutShort:
                Fail(Status::InternalError, fmt::format("{} arrived cut short ({})", what, r.detail));
                break;
            case Failure::BadAddress:
                Fail(Status::BadInputError, fmt::format("the server address is not usable ({})", r.detail));
                break;
            case Failure::None:
            case Failure::Other:
                Fail(Status::InternalError, fmt::format("the request failed ({})", r.detail));
                break;
        }
        return false;
    }
    // Later failures are dropped, so a caller may go on after an error and still report what
    // started it.
    void Fail(Status s, std::string text) {
        if (status != Status::Success) return;  // the first failure is the cause
        status = s;
        error = std::move(text);
    }
    // Both 401 and 403 count as authentication trouble and 5xx as the server's own. The rest,
    // including a 3xx that was not followed, is put down to the request.
    static Status HttpStatus(long http) {
        if (http == 401 || http == 403) return Status::AuthenticationError;
        if (http >= 500) return Status::InternalError;
        return Status::BadInputError;
    }
    static std::string HttpText(long http, std::string_view what) {
        switch (http) {
            case 401:
                return "the server refused the user name or password (HTTP 401)";
            case 403:
                return "the server does not let this user do that (HTTP 403)";
            case 404:
                return fmt::format("{} was not found on the server (HTTP 404)", what);
            case 409:
                // WebDAV answers 409 when the parent folder of the target is missing.
                return "the folder does not exist on the server (HTTP 409)";
            case 413:
                return fmt::format("{} is too large for the server (HTTP 413)", what);
            case 507:
                return "the server has no space left (HTTP 507 Insufficient Storage)";
            default:
                if (http >= 500) return fmt::format("the server failed (HTTP {})", http);
                return fmt::format("the server refused the request (HTTP {})", http);
        }
    }
};

namespace {

// The stored copies of the folder's PROPFIND, by game name; the newest copy of each name first.
std::map<std::string, std::vector<std::pair<sg::StoredCopy, DavEntry>>> CopiesByName(
    const std::vector<DavEntry>& entries) {
    std::map<std::string, std::vector<std::pair<sg::StoredCopy, DavEntry>>> byName;
    for (const DavEntry& entry : entries) {
        // Skips subfolders, and with them the entry of the listed folder itself.
        if (entry.isCollection) continue;
        std::string path = entry.href;
        // An href is a path or a whole URL; the file name is its last segment.
        while (!path.empty() && path.back() == '/') path.pop_back();
        size_t slash = path.rfind('/');
        // Unescaping comes after the split, so an escaped slash inside a name is not taken for a
        // path separator.
        std::string fileName = Unescape(slash == std::string::npos ? path : path.substr(slash + 1));
        auto copy = sg::ParseDataFileName(fileName);
        if (!copy) continue;
        // An entry is made only when a copy is added to it, so no list in the map is empty and
        // callers may use front() unchecked.
        byName[copy->name].emplace_back(*copy, entry);
    }
    for (auto& [name, copies] : byName) {
        // Orders by the server's modification time, as the descriptions have not been fetched yet.
        // A copy without a time counts as the oldest, and stable sorting keeps the server's order
        // for full ties.
        std::stable_sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
            DateTime ta = a.second.modified.value_or(DateTime::MinValue());
            DateTime tb = b.second.modified.value_or(DateTime::MinValue());
            if (ta != tb) return ta > tb;
            return !a.first.isConflictCopy && b.first.isConflictCopy;  // same time: the game itself
        });
    }
    return byName;
}

// The description stored beside a copy; empty when there is none.
sg::Description FetchDescription(WebDavSavedGames::Connection& c, WebDavSavedGames::Outcome& out,
                                 const std::string& stem) {
    std::string file = sg::DescriptionFileName(stem);
    auto r = c.Perform("GET", c.UrlOf(file), {}, {}, sg::kMaxDescriptionBytes);
    out.log.push_back(fmt::format("WebDAV GET {}: {} in {} sec", file, Ending(r), FormatSeconds(r.seconds)));
    // Does not go through Check, since a game without a description is normal and must not fail
    // the operation. A file above 4096 bytes counts as a failed transfer and also gives an empty
    // description.
    if (r.failure != Failure::None || r.http < 200 || r.http >= 300) return {};
    return sg::ParseDescription(r.body);
}

SavedGameMetadata MetadataOf(const sg::StoredCopy& copy, const DavEntry& entry,
                             const sg::Description& description) {
    SavedGameMetadata game;
    game.filename = copy.name;
    game.description = description.text;
    // Without a length from the server the size is 0; a description written for a larger file then
    // does not match, and SavedTime falls back to the server's time.
    game.size = entry.length.value_or(0);
    game.lastModified = sg::SavedTime(description, game.size, entry.modified);
    game.exists = true;
    // The stem, not the game's name: for a conflict copy they differ, and reading must fetch the
    // very copy that was chosen.
    game.location = copy.stem;
    return game;
}

bool FolderListing(WebDavSavedGames::Connection& c, WebDavSavedGames::Outcome& out,
                   std::vector<DavEntry>& entries) {
    // Depth 1 asks for the folder and its direct children only.
    auto r = c.Perform("PROPFIND", c.folderUrl, {"Depth: 1"}, kPropfindBody);
    if (!out.Check(r, "PROPFIND", "the backup folder")) return false;
    auto parsed = ParseMultiStatus(r.body);
    if (!parsed) {
        out.Fail(Status::InternalError, "the server's folder listing cannot be read");
        return false;
    }
    entries = std::move(*parsed);
    return true;
}

}  // namespace

// --- The service

WebDavSavedGames::WebDavSavedGames(WebDavOptions options) : options_(std::move(options)) {
    folderUrl_ = options_.url;
    if (folderUrl_.empty() || folderUrl_.back() != '/') folderUrl_ += '/';
    // Passes the member, not the moved-from parameter, because the transport keeps a reference to
    // the options.
    connection_ = std::make_unique<Connection>(options_, folderUrl_);
}

// Defined here, where Connection is a complete type, because the pointer that owns it must be able
// to delete it.
WebDavSavedGames::~WebDavSavedGames() = default;

// Returns "" for a usable address, else the reason in words for the player. The library is checked
// first, because ParseUrl also gives nothing without libcurl and the address would be blamed.
std::string WebDavSavedGames::CheckUrl(const std::string& url) {
    if (std::string why = sg::HttpUnavailable(); !why.empty())
        return "online backups are not available here: " + why;
    auto parts = sg::ParseUrl(url);
    if (!parts) return "\"" + url + "\" is not a web address (like https://example.com/dav/Steplog/)";
    if (parts->scheme != "https" && parts->scheme != "http")
        return "the server address must start with https://";
    if (parts->credentials)
        return "the server address must not hold a user or password; give the user separately";
    if (parts->queryOrFragment) return "the server address must not have a query (\"?\") or fragment (\"#\")";
    if (parts->scheme == "http" && !IsLoopbackHost(parts->host))
        return "plain http would send the password in the clear; use https://";
    return "";
}

std::string WebDavSavedGames::Describe() const {
    return "WebDAV " + folderUrl_;
}

void WebDavSavedGames::Initialise() {
    // Only switches on the request lines in the log; requests work without it, and warnings are
    // logged either way.
    debugLog_ = true;
}

// Runs `work` on the request thread and returns the step that answers. `work` must not touch the
// service's own members, so it gets the connection and the Outcome as arguments; logging,
// LastError and the callback belong to the answer.
void WebDavSavedGames::Submit(std::function<void(Connection&, Outcome&)> work,
                              std::function<void(const Outcome&)> answer) {
    Connection* connection = connection_.get();
    thread_.Run(
        [this, connection, work = std::move(work), answer = std::move(answer)]() -> RequestThread::Answer {
            // Shared, because the answer outlives this function and a std::function must be
            // copyable.
            auto out = std::make_shared<Outcome>();
            work(*connection, *out);
            return [this, out, answer] {
                if (debugLog_)
                    for (const std::string& line : out->log) LogInfo("{0}", line);
                for (const std::string& line : out->warnings) LogWarning("{0}", line);
                // Set before the answer, so the callback can already read LastError. A success
                // leaves the older text in place.
                if (out->status != Status::Success) SetLastError(out->error);
                answer(*out);
            };
        });
}

void WebDavSavedGames::SignIn(SignInCallback done) {
    Submit(
        [](Connection& c, Outcome& out) {
            // Depth 0 asks about the folder alone, which checks address and credentials without
            // listing its files.
            auto r = c.Perform("PROPFIND", c.folderUrl, {"Depth: 0"}, kPropfindBody);
            if (!out.Check(r, "PROPFIND", "the backup folder", {404})) return;
            if (r.http != 404) return;
            // A first backup: make the folder, and the folders above it that are missing.
            std::string base = c.folderUrl.substr(0, c.folderUrl.size() - c.folderPath.size());
            std::string path = "/";
            size_t from = 1;
            // Builds the path from the top down, as MKCOL needs an existing parent: for
            // "/dav/Steplog/" it asks for "/dav/" and then "/dav/Steplog/".
            while (from < c.folderPath.size()) {
                size_t slash = c.folderPath.find('/', from);
                if (slash == std::string::npos) slash = c.folderPath.size();
                path = c.folderPath.substr(0, slash + 1);
                from = slash + 1;
                auto m = c.Perform("MKCOL", base + path, {});
                // 405: it exists already.
                if (!out.Check(m, "MKCOL", path, {405})) return;
            }
        },
        [this, done = std::move(done)](const Outcome& out) {
            // Changed only here: a later request that fails does not reset it.
            authenticated_ = out.status == Status::Success;
            done(out.status);
        });
}

void WebDavSavedGames::OpenWithAutomaticConflictResolution(const std::string& filename, DataSource,
                                                           ConflictResolutionStrategy, OpenCallback done) {
    if (!sg::IsValidName(filename)) {
        // Goes through Submit although no request is needed, so that the answer keeps its place in
        // the order of calls and does not come from inside this call.
        Submit(
            [filename](Connection&, Outcome& out) {
                out.Fail(Status::BadInputError, "\"" + filename + "\" cannot be the name of a saved game");
            },
            [done = std::move(done)](const Outcome& out) { done(out.status, out.game); });
        return;
    }
    Submit(
        [filename](Connection& c, Outcome& out) {
            // Filled in before the listing, so a failure or a new game still answers with the
            // name. For a new game `exists` stays false and the status is Success.
            out.game.filename = filename;
            out.game.isOpen = true;
            std::vector<DavEntry> entries;
            if (!FolderListing(c, out, entries)) return;
            auto byName = CopiesByName(entries);
            auto it = byName.find(filename);
            if (it == byName.end()) return;  // a new game
            // The first copy is the newest one, by the order CopiesByName gives.
            const auto& [copy, entry] = it->second.front();
            out.game = MetadataOf(copy, entry, FetchDescription(c, out, copy.stem));
            out.game.isOpen = true;
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.game); });
}

void WebDavSavedGames::ReadBinaryData(const SavedGameMetadata& game, ReadCallback done) {
    Submit(
        [game](Connection& c, Outcome& out) {
            // A game opened as new has no data to fetch, so it is refused without a request.
            if (!game.isOpen || !game.exists) {
                out.Fail(Status::BadInputError, "nothing is stored under \"" + game.filename + "\"");
                return;
            }
            std::string file = sg::DataFileName(game.location);
            auto r = c.Perform("GET", c.UrlOf(file), {});
            if (!out.Check(r, "GET", file)) return;
            out.data = std::move(r.body);
            // Fetched again for its checksum; without a description, or without a checksum in it,
            // the comparison is skipped.
            sg::Description description = FetchDescription(c, out, game.location);
            if (!description.sha256.empty() && description.sha256 != sg::Sha256Hex(out.data))
                out.warnings.push_back(
                    fmt::format("The data of {0} does not match the checksum stored with it", file));
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.data); });
}

void WebDavSavedGames::StageCommit(const SavedGameMetadata& game, const std::string& description,
                                   std::string data, StageCallback done) {
    // Shared, because the work function may be copied on its way to the thread and would otherwise
    // copy the whole data with it.
    auto shared = std::make_shared<std::string>(std::move(data));
    // Taken at the call, so time spent waiting in the queue or uploading does not shift the saved
    // time.
    DateTime saved = DateTime::Now();
    Submit(
        [game, description, shared, saved](Connection& c, Outcome& out) {
            StagedCommit& staged = out.staged;
            staged.game = game;
            staged.description = description;
            if (!game.isOpen || !sg::IsValidName(game.filename)) {
                out.Fail(Status::BadInputError, "the saved game was not opened");
                return;
            }
            // What killed uploads of this game left on the server goes first; a listing that
            // fails only leaves them for the next time.
            Outcome listing;
            std::vector<DavEntry> entries;
            if (FolderListing(c, listing, entries)) {
                for (const DavEntry& entry : entries) {
                    if (entry.isCollection) continue;
                    std::string path = entry.href;
                    while (!path.empty() && path.back() == '/') path.pop_back();
                    size_t slash = path.rfind('/');
                    std::string fileName =
                        Unescape(slash == std::string::npos ? path : path.substr(slash + 1));
                    // The name test spares uploads that may still be running, such as a recent one
                    // from another device.
                    if (sg::IsLeftoverTemporary(fileName, game.filename))
                        c.Perform("DELETE", c.UrlOf(fileName), {});
                }
            }
            staged.temporaryName = sg::TemporaryFileName(game.filename);
            staged.sha256 = sg::Sha256Hex(*shared);
            staged.size = shared->size();
            staged.saved = saved;
            std::string dataUrl = c.UrlOf(staged.temporaryName);
            std::string descriptionName = sg::TemporaryDescriptionFileName(staged.temporaryName);
            // Best effort: the results are ignored, so the caller sees the error that led here. It
            // names both files even if the second was not uploaded yet.
            auto cleanUp = [&] {
                c.Perform("DELETE", dataUrl, {});
                c.Perform("DELETE", c.UrlOf(descriptionName), {});
            };
            auto put = c.Perform("PUT", dataUrl, {"Content-Type: application/gzip"}, *shared);
            if (!out.Check(put, "PUT", staged.temporaryName)) return cleanUp();
            // The download limit applies here too: data above 64 MiB fails the commit now instead
            // of becoming a backup that cannot be read later.
            auto back = c.Perform("GET", dataUrl, {});
            if (!out.Check(back, "GET", staged.temporaryName)) return cleanUp();
            // The bytes themselves: a digest may be missing where no SHA-256 library is.
            if (back.body != *shared) {
                out.Fail(
                    Status::InternalError,
                    fmt::format("the server stored other bytes than were sent ({} of {} bytes came back)",
                                back.body.size(), shared->size()));
                return cleanUp();
            }
            // Written only after the data has been verified. The size goes in so that SavedTime
            // can later tell whether the description belongs to the stored data.
            std::string text = sg::FormatDescription({description, saved, staged.sha256, staged.size});
            auto putDescription =
                c.Perform("PUT", c.UrlOf(descriptionName), {"Content-Type: text/plain"}, text);
            if (!out.Check(putDescription, "PUT", descriptionName)) return cleanUp();
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.staged); });
}

void WebDavSavedGames::FinishCommit(const StagedCommit& staged, CommitCallback done) {
    Submit(
        [staged](Connection& c, Outcome& out) {
            const std::string& name = staged.game.filename;
            std::string dataUrl = c.UrlOf(staged.temporaryName);
            std::string descriptionUrl = c.UrlOf(sg::TemporaryDescriptionFileName(staged.temporaryName));
            // Replaces the game in one request on the server, without a second upload. The data
            // goes before its description: the other way round, a failed move would leave the new
            // description on the old data.
            auto move = c.Perform("MOVE", dataUrl,
                                  {"Destination: " + c.UrlOf(sg::DataFileName(name)), "Overwrite: T"});
            if (!out.Check(move, "MOVE", staged.temporaryName)) {
                // The staged files are given up, so a caller who wants to try again has to start
                // with StageCommit.
                c.Perform("DELETE", dataUrl, {});
                c.Perform("DELETE", descriptionUrl, {});
                return;
            }
            auto moveDescription =
                c.Perform("MOVE", descriptionUrl,
                          {"Destination: " + c.UrlOf(sg::DescriptionFileName(name)), "Overwrite: T"});
            // Kept apart from `out`, so a failure here becomes a warning and the commit still
            // answers Success.
            Outcome describe;
            if (!describe.Check(moveDescription, "MOVE",
                                sg::TemporaryDescriptionFileName(staged.temporaryName))) {
                // The data is in place and checked; only its description is the older one.
                out.warnings.push_back(fmt::format("The description of saved game {0} was not updated: {1}",
                                                   name, describe.error));
                c.Perform("DELETE", descriptionUrl, {});
            }
            out.log.insert(out.log.end(), describe.log.begin(), describe.log.end());
            out.game = staged.game;
            out.game.description = staged.description;
            out.game.size = staged.size;
            out.game.lastModified = staged.saved;
            out.game.exists = true;
            // The data now lies under the game's plain name, even if a conflict copy had been
            // opened, so a later read has to look there.
            out.game.location = name;
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.game); });
}

void WebDavSavedGames::AbandonCommit(const StagedCommit& staged, StatusCallback done) {
    Submit(
        [staged](Connection& c, Outcome& out) {
            // StageCommit can fail before it picks a name. UrlOf("") is the folder itself, and a
            // DELETE there would remove all the backups.
            if (staged.temporaryName.empty()) return;
            auto r = c.Perform("DELETE", c.UrlOf(staged.temporaryName), {});
            // 404 counts as success, as the file is gone either way. The second delete is tried
            // even when this one fails, and the first error is the one reported.
            out.Check(r, "DELETE", staged.temporaryName, {404});
            std::string descriptionName = sg::TemporaryDescriptionFileName(staged.temporaryName);
            auto d = c.Perform("DELETE", c.UrlOf(descriptionName), {});
            out.Check(d, "DELETE", descriptionName, {404});
        },
        [done = std::move(done)](const Outcome& out) {
            if (done) done(out.status);
        });
}

void WebDavSavedGames::FetchAllSavedGames(DataSource, ListCallback done) {
    Submit(
        [](Connection& c, Outcome& out) {
            std::vector<DavEntry> entries;
            if (!FolderListing(c, out, entries)) return;
            // Costs one GET per game on top of the listing, and only for the newest copy of each.
            for (const auto& [name, copies] : CopiesByName(entries)) {
                const auto& [copy, entry] = copies.front();
                out.games.push_back(MetadataOf(copy, entry, FetchDescription(c, out, copy.stem)));
            }
            // Sorted again because the time may now come from the description. Games without a
            // time go last, and equal times keep the map's order by name.
            std::stable_sort(out.games.begin(), out.games.end(), [](const auto& a, const auto& b) {
                return a.lastModified.value_or(DateTime::MinValue()) >
                       b.lastModified.value_or(DateTime::MinValue());
            });
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.games); });
}

void WebDavSavedGames::Delete(const SavedGameMetadata& game, StatusCallback done) {
    Submit(
        [game](Connection& c, Outcome& out) {
            std::vector<DavEntry> entries;
            if (!FolderListing(c, out, entries)) return;
            // Looks the copies up by name in a fresh listing; the location in `game` is not used,
            // so any metadata with the right filename will do.
            auto byName = CopiesByName(entries);
            auto it = byName.find(game.filename);
            if (it == byName.end()) {
                out.Fail(Status::BadInputError, "no saved game is named \"" + game.filename + "\"");
                return;
            }
            // Every stored copy goes, or an older one would take the deleted game's place.
            for (const auto& [copy, entry] : it->second) {
                std::string file = sg::DataFileName(copy.stem);
                auto r = c.Perform("DELETE", c.UrlOf(file), {});
                // Stops before the description is touched, so data that could not be deleted keeps
                // its text and time.
                if (!out.Check(r, "DELETE", file, {404})) return;
                std::string description = sg::DescriptionFileName(copy.stem);
                auto d = c.Perform("DELETE", c.UrlOf(description), {});
                // A description that cannot be deleted makes the call fail, but the loop goes on
                // to the remaining copies.
                out.Check(d, "DELETE", description, {404});
            }
        },
        [done = std::move(done)](const Outcome& out) { done(out.status); });
}

}  // namespace steplog

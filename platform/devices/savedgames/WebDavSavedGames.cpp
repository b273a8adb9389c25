#include "platform/devices/savedgames/WebDavSavedGames.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/Log.h"
#include "platform/devices/savedgames/NetworkLibraries.h"
#include "platform/devices/savedgames/SavedGameFiles.h"

namespace steplog {
namespace sg = savedgames;

namespace {

using Status = SavedGameRequestStatus;

// The text of a libcurl result; a request without libcurl never started.
std::string CurlErrorText(CURLcode code) {
    const sg::CurlLibrary* curl = sg::Curl();
    return curl ? curl->easy_strerror(code) : "libcurl is not available";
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
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    in6_addr v6{};
    return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Escaping and unescaping need a handle, which exists only once libcurl is loaded.
std::string Escape(CURL* curl, std::string_view text) {
    if (!curl) return std::string(text);
    const sg::CurlLibrary& lib = *sg::Curl();
    char* escaped = lib.easy_escape(curl, text.data(), static_cast<int>(text.size()));
    std::string out = escaped ? escaped : "";
    lib.free(escaped);
    return out;
}

std::string Unescape(CURL* curl, std::string_view text) {
    if (!curl) return std::string(text);
    const sg::CurlLibrary& lib = *sg::Curl();
    int length = 0;
    char* raw = lib.easy_unescape(curl, text.data(), static_cast<int>(text.size()), &length);
    std::string out = raw ? std::string(raw, static_cast<size_t>(length)) : std::string(text);
    lib.free(raw);
    return out;
}

// --- PROPFIND answers
struct DavEntry {
    std::string href;
    bool isCollection = false;
    std::optional<uint64_t> length;
    std::optional<DateTime> modified;
};

struct MultiStatusParser {
    std::vector<DavEntry> entries;
    std::string text;
    bool inResponse = false;
    DavEntry current;
    bool okPropstat = true;
    std::optional<uint64_t> length;
    std::optional<DateTime> modified;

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
            p.current.href = Trimmed(p.text);
        } else if (local == "getcontentlength") {
            uint64_t value = 0;
            std::string t = Trimmed(p.text);
            bool digits =
                !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (digits) {
                for (char c : t) value = value * 10 + static_cast<uint64_t>(c - '0');
                p.length = value;
            }
        } else if (local == "getlastmodified") {
            std::string t = Trimmed(p.text);
            const sg::CurlLibrary* curl = sg::Curl();  // loaded: the listing came through it
            time_t when = curl ? curl->getdate(t.c_str(), nullptr) : -1;
            if (when != -1) p.modified = DateTime::FromUnixLocal(static_cast<int64_t>(when));
        } else if (local == "status") {
            // "HTTP/1.1 404 Not Found" marks properties the server does not have.
            std::string t = Trimmed(p.text);
            size_t space = t.find(' ');
            p.okPropstat = space != std::string::npos && t.compare(space + 1, 1, "2") == 0;
        } else if (local == "propstat") {
            if (p.okPropstat) {
                if (p.length) p.current.length = p.length;
                if (p.modified) p.current.modified = p.modified;
            }
        } else if (local == "response") {
            p.entries.push_back(p.current);
            p.inResponse = false;
        }
        p.text.clear();
    }
    static void XMLCALL Chars(void* self, const char* s, int len) {
        static_cast<MultiStatusParser*>(self)->text.append(s, static_cast<size_t>(len));
    }
    static std::string Trimmed(const std::string& s) {
        size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    }
};

std::optional<std::vector<DavEntry>> ParseMultiStatus(std::string_view xml) {
    MultiStatusParser parser;
    const sg::ExpatLibrary* expat = sg::Expat();
    if (!expat) return std::nullopt;
    XML_Parser xp = expat->ParserCreateNS("UTF-8", '|');
    if (!xp) return std::nullopt;
    expat->SetUserData(xp, &parser);
    expat->SetElementHandler(xp, &MultiStatusParser::Start, &MultiStatusParser::End);
    expat->SetCharacterDataHandler(xp, &MultiStatusParser::Chars);
    bool ok = expat->Parse(xp, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    expat->ParserFree(xp);
    if (!ok) return std::nullopt;
    return parser.entries;
}

constexpr const char* kPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:getcontentlength/><D:getlastmodified/>"
    "</D:prop></D:propfind>";

}  // namespace

// --- One request at a time over a kept-alive connection
struct WebDavSavedGames::Connection {
    struct Response {
        CURLcode code = CURLE_OK;
        long http = 0;
        std::string body;
        std::string curlError;
        double seconds = 0;
        bool tooLarge = false;
    };

    const sg::CurlLibrary* lib = nullptr;  // nothing when libcurl cannot be loaded
    std::string libError;
    CURL* curl = nullptr;
    const WebDavOptions* options = nullptr;
    std::string folderUrl;
    std::string folderPath;  // the URL's path, to tell the folder's own PROPFIND entry

    explicit Connection(const WebDavOptions& opts, std::string folder)
        : options(&opts), folderUrl(std::move(folder)) {
        lib = sg::Curl(&libError);
        if (!lib) return;
        curl = lib->easy_init();
        CURLU* url = lib->url();
        if (url && lib->url_set(url, CURLUPART_URL, folderUrl.c_str(), 0) == CURLUE_OK) {
            char* path = nullptr;
            if (lib->url_get(url, CURLUPART_PATH, &path, 0) == CURLUE_OK && path) folderPath = path;
            lib->free(path);
        }
        lib->url_cleanup(url);
    }
    ~Connection() {
        if (curl) lib->easy_cleanup(curl);
    }

    std::string UrlOf(std::string_view fileName) { return folderUrl + Escape(curl, fileName); }

    struct Upload {
        std::string_view data;
        size_t offset = 0;
    };
    struct Download {
        std::string* body;
        uint64_t limit;
        bool tooLarge = false;
    };
    static size_t Write(char* ptr, size_t size, size_t count, void* user) {
        auto& d = *static_cast<Download*>(user);
        size_t n = size * count;
        if (d.body->size() + n > d.limit) {
            d.tooLarge = true;
            return 0;  // aborts the transfer
        }
        d.body->append(ptr, n);
        return n;
    }
    static size_t Read(char* buffer, size_t size, size_t count, void* user) {
        auto& u = *static_cast<Upload*>(user);
        size_t n = std::min(size * count, u.data.size() - u.offset);
        std::copy_n(u.data.data() + u.offset, n, buffer);
        u.offset += n;
        return n;
    }

    // method: GET, PUT, PROPFIND, MOVE, DELETE, MKCOL. `body` is sent for PUT and PROPFIND.
    Response Perform(const char* method, const std::string& url, std::vector<std::string> headers,
                     std::string_view body = {}, uint64_t maxBody = sg::kMaxDataBytes) {
        Response r;
        if (!curl) {
            r.code = CURLE_FAILED_INIT;
            r.curlError = lib ? "libcurl could not start a transfer" : libError;
            return r;
        }
        lib->easy_reset(curl);
        char errorBuffer[CURL_ERROR_SIZE] = {0};
        lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
        lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        lib->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        lib->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options->caBundle.empty()) lib->easy_setopt(curl, CURLOPT_CAINFO, options->caBundle.c_str());
        long timeout = std::max(1, options->timeoutSeconds);
        lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
        std::string_view m(method);
        if (m == "PUT" || m == "GET") {
            // Silence for `timeout` seconds ends a transfer; a slow but moving one goes on.
            lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
            lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
        } else {
            lib->easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
        }
        lib->easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        lib->easy_setopt(curl, CURLOPT_USERNAME, options->user.c_str());
        lib->easy_setopt(curl, CURLOPT_PASSWORD, options->password.c_str());
        lib->easy_setopt(curl, CURLOPT_USERAGENT, "Steplog");
        lib->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));

        Download download{&r.body, maxBody};
        lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Connection::Write);
        lib->easy_setopt(curl, CURLOPT_WRITEDATA, &download);
        Upload upload{body, 0};
        if (m == "PUT") {
            lib->easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            lib->easy_setopt(curl, CURLOPT_READFUNCTION, &Connection::Read);
            lib->easy_setopt(curl, CURLOPT_READDATA, &upload);
            lib->easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
        } else if (m == "PROPFIND") {
            lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
            lib->easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
            lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            headers.push_back("Content-Type: application/xml; charset=utf-8");
        } else if (m != "GET") {
            lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
        }
        // Waiting for "100 Continue" before a body would cost a round trip or a second.
        headers.push_back("Expect:");
        curl_slist* list = nullptr;
        for (const std::string& h : headers) list = lib->slist_append(list, h.c_str());
        lib->easy_setopt(curl, CURLOPT_HTTPHEADER, list);

        auto start = std::chrono::steady_clock::now();
        r.code = lib->easy_perform(curl);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.http);
        lib->slist_free_all(list);
        r.tooLarge = download.tooLarge || r.code == CURLE_FILESIZE_EXCEEDED;
        r.curlError = errorBuffer[0] ? errorBuffer : lib->easy_strerror(r.code);
        return r;
    }
};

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
        log.push_back(fmt::format("WebDAV {} {}: {} in {} sec", method, what,
                                  r.code == CURLE_OK ? std::to_string(r.http) : CurlErrorText(r.code),
                                  FormatSeconds(r.seconds)));
        if (r.code == CURLE_OK) {
            if (r.http >= 200 && r.http < 300) return true;
            for (long a : accepted)
                if (r.http == a) return true;
            Fail(HttpStatus(r.http), HttpText(r.http, what));
            return false;
        }
        if (r.tooLarge) {
            Fail(Status::BadInputError,
                 fmt::format("{} is larger than {} MiB", what, sg::kMaxDataBytes >> 20));
        } else if (r.code == CURLE_OPERATION_TIMEDOUT) {
            Fail(Status::TimeoutError, fmt::format("the server did not answer in time ({})", r.curlError));
        } else if (r.code == CURLE_COULDNT_CONNECT || r.code == CURLE_COULDNT_RESOLVE_HOST ||
                   r.code == CURLE_COULDNT_RESOLVE_PROXY) {
            Fail(Status::InternalError, fmt::format("cannot reach the server ({})", r.curlError));
        } else if (r.code == CURLE_PEER_FAILED_VERIFICATION || r.code == CURLE_SSL_CONNECT_ERROR ||
                   r.code == CURLE_SSL_CACERT_BADFILE) {
            Fail(Status::InternalError,
                 fmt::format("the server's certificate is not trusted ({})", r.curlError));
        } else if (r.code == CURLE_PARTIAL_FILE) {
            Fail(Status::InternalError, fmt::format("{} arrived cut short ({})", what, r.curlError));
        } else if (r.code == CURLE_URL_MALFORMAT || r.code == CURLE_UNSUPPORTED_PROTOCOL) {
            Fail(Status::BadInputError, fmt::format("the server address is not usable ({})", r.curlError));
        } else {
            Fail(Status::InternalError, fmt::format("the request failed ({})", r.curlError));
        }
        return false;
    }
    void Fail(Status s, std::string text) {
        if (status != Status::Success) return;  // the first failure is the cause
        status = s;
        error = std::move(text);
    }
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
    CURL* curl, const std::vector<DavEntry>& entries) {
    std::map<std::string, std::vector<std::pair<sg::StoredCopy, DavEntry>>> byName;
    for (const DavEntry& entry : entries) {
        if (entry.isCollection) continue;
        std::string path = entry.href;
        // An href is a path or a whole URL; the file name is its last segment.
        while (!path.empty() && path.back() == '/') path.pop_back();
        size_t slash = path.rfind('/');
        std::string fileName = Unescape(curl, slash == std::string::npos ? path : path.substr(slash + 1));
        auto copy = sg::ParseDataFileName(fileName);
        if (!copy) continue;
        byName[copy->name].emplace_back(*copy, entry);
    }
    for (auto& [name, copies] : byName) {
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
    out.log.push_back(fmt::format("WebDAV GET {}: {} in {} sec", file,
                                  r.code == CURLE_OK ? std::to_string(r.http) : CurlErrorText(r.code),
                                  FormatSeconds(r.seconds)));
    if (r.code != CURLE_OK || r.http < 200 || r.http >= 300) return {};
    return sg::ParseDescription(r.body);
}

SavedGameMetadata MetadataOf(const sg::StoredCopy& copy, const DavEntry& entry,
                             const sg::Description& description) {
    SavedGameMetadata game;
    game.filename = copy.name;
    game.description = description.text;
    game.size = entry.length.value_or(0);
    game.lastModified = sg::SavedTime(description, game.size, entry.modified);
    game.exists = true;
    game.location = copy.stem;
    return game;
}

bool FolderListing(WebDavSavedGames::Connection& c, WebDavSavedGames::Outcome& out,
                   std::vector<DavEntry>& entries) {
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
    connection_ = std::make_unique<Connection>(options_, folderUrl_);
}

WebDavSavedGames::~WebDavSavedGames() = default;

std::string WebDavSavedGames::CheckUrl(const std::string& url) {
    std::string why;
    const sg::CurlLibrary* lib = sg::Curl(&why);
    if (!lib) return "online backups are not available here: " + why;
    CURLU* u = lib->url();
    if (!u) return "out of memory";
    std::string problem;
    if (lib->url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        problem = "\"" + url + "\" is not a web address (like https://example.com/dav/Steplog/)";
    } else {
        char *scheme = nullptr, *host = nullptr, *user = nullptr, *password = nullptr, *query = nullptr,
             *fragment = nullptr;
        lib->url_get(u, CURLUPART_SCHEME, &scheme, 0);
        lib->url_get(u, CURLUPART_HOST, &host, 0);
        lib->url_get(u, CURLUPART_USER, &user, 0);
        lib->url_get(u, CURLUPART_PASSWORD, &password, 0);
        lib->url_get(u, CURLUPART_QUERY, &query, 0);
        lib->url_get(u, CURLUPART_FRAGMENT, &fragment, 0);
        std::string s = scheme ? scheme : "";
        if (s != "https" && s != "http") {
            problem = "the server address must start with https://";
        } else if (user || password) {
            problem = "the server address must not hold a user or password; give the user separately";
        } else if (query || fragment) {
            problem = "the server address must not have a query (\"?\") or fragment (\"#\")";
        } else if (s == "http" && !IsLoopbackHost(host ? host : "")) {
            problem = "plain http would send the password in the clear; use https://";
        }
        for (char* p : {scheme, host, user, password, query, fragment}) lib->free(p);
    }
    lib->url_cleanup(u);
    return problem;
}

std::string WebDavSavedGames::Describe() const {
    return "WebDAV " + folderUrl_;
}

void WebDavSavedGames::Initialise() {
    debugLog_ = true;
}

void WebDavSavedGames::Submit(std::function<void(Connection&, Outcome&)> work,
                              std::function<void(const Outcome&)> answer) {
    Connection* connection = connection_.get();
    thread_.Run(
        [this, connection, work = std::move(work), answer = std::move(answer)]() -> RequestThread::Answer {
            auto out = std::make_shared<Outcome>();
            work(*connection, *out);
            return [this, out, answer] {
                if (debugLog_)
                    for (const std::string& line : out->log) LogInfo("{0}", line);
                for (const std::string& line : out->warnings) LogWarning("{0}", line);
                if (out->status != Status::Success) SetLastError(out->error);
                answer(*out);
            };
        });
}

void WebDavSavedGames::SignIn(SignInCallback done) {
    Submit(
        [](Connection& c, Outcome& out) {
            auto r = c.Perform("PROPFIND", c.folderUrl, {"Depth: 0"}, kPropfindBody);
            if (!out.Check(r, "PROPFIND", "the backup folder", {404})) return;
            if (r.http != 404) return;
            // A first backup: make the folder, and the folders above it that are missing.
            std::string base = c.folderUrl.substr(0, c.folderUrl.size() - c.folderPath.size());
            std::string path = "/";
            size_t from = 1;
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
            authenticated_ = out.status == Status::Success;
            done(out.status);
        });
}

void WebDavSavedGames::OpenWithAutomaticConflictResolution(const std::string& filename, DataSource,
                                                           ConflictResolutionStrategy, OpenCallback done) {
    if (!sg::IsValidName(filename)) {
        Submit(
            [filename](Connection&, Outcome& out) {
                out.Fail(Status::BadInputError, "\"" + filename + "\" cannot be the name of a saved game");
            },
            [done = std::move(done)](const Outcome& out) { done(out.status, out.game); });
        return;
    }
    Submit(
        [filename](Connection& c, Outcome& out) {
            out.game.filename = filename;
            out.game.isOpen = true;
            std::vector<DavEntry> entries;
            if (!FolderListing(c, out, entries)) return;
            auto byName = CopiesByName(c.curl, entries);
            auto it = byName.find(filename);
            if (it == byName.end()) return;  // a new game
            const auto& [copy, entry] = it->second.front();
            out.game = MetadataOf(copy, entry, FetchDescription(c, out, copy.stem));
            out.game.isOpen = true;
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.game); });
}

void WebDavSavedGames::ReadBinaryData(const SavedGameMetadata& game, ReadCallback done) {
    Submit(
        [game](Connection& c, Outcome& out) {
            if (!game.isOpen || !game.exists) {
                out.Fail(Status::BadInputError, "nothing is stored under \"" + game.filename + "\"");
                return;
            }
            std::string file = sg::DataFileName(game.location);
            auto r = c.Perform("GET", c.UrlOf(file), {});
            if (!out.Check(r, "GET", file)) return;
            out.data = std::move(r.body);
            sg::Description description = FetchDescription(c, out, game.location);
            if (!description.sha256.empty() && description.sha256 != sg::Sha256Hex(out.data))
                out.warnings.push_back(
                    fmt::format("The data of {0} does not match the checksum stored with it", file));
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.data); });
}

void WebDavSavedGames::StageCommit(const SavedGameMetadata& game, const std::string& description,
                                   std::string data, StageCallback done) {
    auto shared = std::make_shared<std::string>(std::move(data));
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
                        Unescape(c.curl, slash == std::string::npos ? path : path.substr(slash + 1));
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
            auto cleanUp = [&] {
                c.Perform("DELETE", dataUrl, {});
                c.Perform("DELETE", c.UrlOf(descriptionName), {});
            };
            auto put = c.Perform("PUT", dataUrl, {"Content-Type: application/gzip"}, *shared);
            if (!out.Check(put, "PUT", staged.temporaryName)) return cleanUp();
            auto back = c.Perform("GET", dataUrl, {});
            if (!out.Check(back, "GET", staged.temporaryName)) return cleanUp();
            if (sg::Sha256Hex(back.body) != staged.sha256) {
                out.Fail(
                    Status::InternalError,
                    fmt::format("the server stored other bytes than were sent ({} of {} bytes came back)",
                                back.body.size(), shared->size()));
                return cleanUp();
            }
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
            auto move = c.Perform("MOVE", dataUrl,
                                  {"Destination: " + c.UrlOf(sg::DataFileName(name)), "Overwrite: T"});
            if (!out.Check(move, "MOVE", staged.temporaryName)) {
                c.Perform("DELETE", dataUrl, {});
                c.Perform("DELETE", descriptionUrl, {});
                return;
            }
            auto moveDescription =
                c.Perform("MOVE", descriptionUrl,
                          {"Destination: " + c.UrlOf(sg::DescriptionFileName(name)), "Overwrite: T"});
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
            out.game.location = name;
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.game); });
}

void WebDavSavedGames::AbandonCommit(const StagedCommit& staged, StatusCallback done) {
    Submit(
        [staged](Connection& c, Outcome& out) {
            if (staged.temporaryName.empty()) return;
            auto r = c.Perform("DELETE", c.UrlOf(staged.temporaryName), {});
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
            for (const auto& [name, copies] : CopiesByName(c.curl, entries)) {
                const auto& [copy, entry] = copies.front();
                out.games.push_back(MetadataOf(copy, entry, FetchDescription(c, out, copy.stem)));
            }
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
            auto byName = CopiesByName(c.curl, entries);
            auto it = byName.find(game.filename);
            if (it == byName.end()) {
                out.Fail(Status::BadInputError, "no saved game is named \"" + game.filename + "\"");
                return;
            }
            // Every stored copy goes, or an older one would take the deleted game's place.
            for (const auto& [copy, entry] : it->second) {
                std::string file = sg::DataFileName(copy.stem);
                auto r = c.Perform("DELETE", c.UrlOf(file), {});
                if (!out.Check(r, "DELETE", file, {404})) return;
                std::string description = sg::DescriptionFileName(copy.stem);
                auto d = c.Perform("DELETE", c.UrlOf(description), {});
                out.Check(d, "DELETE", description, {404});
            }
        },
        [done = std::move(done)](const Outcome& out) { done(out.status); });
}

}  // namespace steplog

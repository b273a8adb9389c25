// WebDAV requests over libcurl, loaded the first time a backup needs it: one kept-alive handle per
// service, used on the service's thread.
#include <algorithm>
#include <chrono>

#include "platform/devices/savedgames/NetworkLibraries.h"
#include "platform/devices/savedgames/SavedGameFiles.h"
#include "platform/devices/savedgames/WebDavSavedGames.h"
#include "platform/devices/savedgames/WebDavTransport.h"

namespace steplog::savedgames {

namespace {

using Failure = HttpResponse::Failure;

// Sorts libcurl's codes into the causes that Outcome::Check words differently. The size flag is
// tested first because a transfer stopped by Write ends with libcurl's general write error, which
// would otherwise come out as Other.
Failure FailureOf(CURLcode code, bool tooLarge) {
    if (tooLarge) return Failure::TooLarge;
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return Failure::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return Failure::CannotConnect;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
            return Failure::Untrusted;
        case CURLE_PARTIAL_FILE:
            return Failure::CutShort;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return Failure::BadAddress;
        default:
            return Failure::Other;
    }
}

// One easy handle serves the requests one after another, so two threads must not call Perform at
// once. Without the library or a handle, Perform reports a failure and sends nothing.
class CurlTransport final : public HttpTransport {
public:
    // When loading fails, libError_ keeps the reason and curl_ stays null, which is what Perform
    // and the destructor test.
    explicit CurlTransport(const WebDavOptions& options) : options_(options) {
        lib_ = Curl(&libError_);
        if (lib_) curl_ = lib_->easy_init();
    }
    ~CurlTransport() override {
        if (curl_) lib_->easy_cleanup(curl_);
    }

    // Sends one request and blocks until it has ended. An HTTP error such as 404 is not a
    // transport failure: the status lands in r.http and the caller judges it.
    HttpResponse Perform(const char* method, const std::string& url, std::vector<std::string> headers,
                         std::string_view body, uint64_t maxBody) override {
        HttpResponse r;
        if (!curl_) {
            r.failure = Failure::Other;
            r.summary = lib_ ? lib_->easy_strerror(CURLE_FAILED_INIT) : "libcurl is not available";
            r.detail = lib_ ? "libcurl could not start a transfer" : libError_;
            return r;
        }
        const CurlLibrary& lib = *lib_;
        // Drops the options of the previous request, such as its verb, body and pointers to its
        // locals, but keeps the open connection for reuse.
        lib.easy_reset(curl_);
        char errorBuffer[CURL_ERROR_SIZE] = {0};
        lib.easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer);
        lib.easy_setopt(curl_, CURLOPT_URL, url.c_str());
        lib.easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect is handed back as its 3xx status, which Outcome::Check turns into an error,
        // so the credentials are not carried to another address.
        lib.easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
        lib.easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        lib.easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
        lib.easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options_.caBundle.empty()) lib.easy_setopt(curl_, CURLOPT_CAINFO, options_.caBundle.c_str());
        // At least 1, because libcurl reads 0 as "no limit" or as its own default.
        long timeout = std::max(1, options_.timeoutSeconds);
        lib.easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, timeout);
        std::string_view m(method);
        if (m == "PUT" || m == "GET") {
            // Silence for `timeout` seconds ends a transfer; a slow but moving one goes on.
            lib.easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
            lib.easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, timeout);
        } else {
            lib.easy_setopt(curl_, CURLOPT_TIMEOUT, timeout);
        }
        // With Basic as the one permitted scheme, libcurl sends the credentials with the first
        // request instead of waiting for a 401.
        lib.easy_setopt(curl_, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        lib.easy_setopt(curl_, CURLOPT_USERNAME, options_.user.c_str());
        lib.easy_setopt(curl_, CURLOPT_PASSWORD, options_.password.c_str());
        lib.easy_setopt(curl_, CURLOPT_USERAGENT, "Steplog");
        // Ends the transfer early when the server announces too large a length; Write enforces the
        // same limit when the length is not announced.
        lib.easy_setopt(curl_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));

        Download download{&r.body, maxBody};
        lib.easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &CurlTransport::Write);
        lib.easy_setopt(curl_, CURLOPT_WRITEDATA, &download);
        Upload upload{body, 0};
        if (m == "PUT") {
            lib.easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
            lib.easy_setopt(curl_, CURLOPT_READFUNCTION, &CurlTransport::Read);
            lib.easy_setopt(curl_, CURLOPT_READDATA, &upload);
            lib.easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
        } else if (m == "PROPFIND") {
            lib.easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method);
            // libcurl does not copy these bytes, so `body` must live until easy_perform returns.
            // The length is set separately because a string_view need not end in a NUL.
            lib.easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
            lib.easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        } else if (m != "GET") {
            // MOVE, DELETE and MKCOL go out without a body; only the verb differs from a plain
            // GET.
            lib.easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method);
        }
        // Waiting for "100 Continue" before a body would cost a round trip or a second.
        headers.push_back("Expect:");
        curl_slist* list = nullptr;
        for (const std::string& h : headers) list = lib.slist_append(list, h.c_str());
        lib.easy_setopt(curl_, CURLOPT_HTTPHEADER, list);

        auto start = std::chrono::steady_clock::now();
        CURLcode code = lib.easy_perform(curl_);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lib.easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &r.http);
        // libcurl reads the header list during the transfer, so it can be freed only after
        // easy_perform.
        lib.slist_free_all(list);
        if (code != CURLE_OK) {
            r.failure = FailureOf(code, download.tooLarge || code == CURLE_FILESIZE_EXCEEDED);
            r.summary = lib.easy_strerror(code);
            r.detail = errorBuffer[0] ? errorBuffer : r.summary;
        }
        return r;
    }

private:
    struct Upload {
        std::string_view data;
        size_t offset = 0;
    };
    struct Download {
        std::string* body;
        uint64_t limit;
        bool tooLarge = false;
    };
    // Appends a received chunk unless it would pass the limit. With a limit of 4096 and 4000 bytes
    // held, a chunk of 200 is refused whole and marks the download as too large.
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
    // Hands out the next piece of the body; returning 0 tells libcurl that it is complete. A body
    // of 100 bytes with room for 64 goes out as 64, 36, then 0.
    static size_t Read(char* buffer, size_t size, size_t count, void* user) {
        auto& u = *static_cast<Upload*>(user);
        size_t n = std::min(size * count, u.data.size() - u.offset);
        std::copy_n(u.data.data() + u.offset, n, buffer);
        u.offset += n;
        return n;
    }

    // A reference, not a copy: the options must outlive the transport.
    const WebDavOptions& options_;
    const CurlLibrary* lib_ = nullptr;  // nothing when libcurl cannot be loaded
    std::string libError_;
    CURL* curl_ = nullptr;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeHttpTransport(const WebDavOptions& options) {
    return std::make_unique<CurlTransport>(options);
}

std::string HttpUnavailable() {
    std::string why;
    return Curl(&why) ? "" : why;
}

// Splits an absolute URL with libcurl's own parser, so that checks and requests read an address
// alike. Nothing comes back for a malformed URL, but also when libcurl is missing; HttpUnavailable
// tells the two apart.
std::optional<UrlParts> ParseUrl(const std::string& url) {
    const CurlLibrary* lib = Curl();
    if (!lib) return std::nullopt;
    CURLU* u = lib->url();
    if (!u) return std::nullopt;
    std::optional<UrlParts> parts;
    if (lib->url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *user = nullptr, *password = nullptr, *query = nullptr,
             *fragment = nullptr, *path = nullptr;
        // The result codes can be ignored: a part the URL lacks leaves its pointer null, and the
        // defaults below cover that.
        lib->url_get(u, CURLUPART_SCHEME, &scheme, 0);
        lib->url_get(u, CURLUPART_HOST, &host, 0);
        lib->url_get(u, CURLUPART_USER, &user, 0);
        lib->url_get(u, CURLUPART_PASSWORD, &password, 0);
        lib->url_get(u, CURLUPART_QUERY, &query, 0);
        lib->url_get(u, CURLUPART_FRAGMENT, &fragment, 0);
        lib->url_get(u, CURLUPART_PATH, &path, 0);
        parts.emplace();
        parts->scheme = scheme ? scheme : "";
        parts->host = host ? host : "";
        parts->path = path ? path : "/";
        parts->credentials = user || password;
        parts->queryOrFragment = query || fragment;
        for (char* p : {scheme, host, user, password, query, fragment, path}) lib->free(p);
    }
    lib->url_cleanup(u);
    return parts;
}

std::optional<int64_t> ParseHttpDate(const std::string& text) {
    const CurlLibrary* curl = Curl();
    // curl_getdate reports an unreadable date as -1, so a missing library is given the same value
    // and both end as nothing.
    time_t when = curl ? curl->getdate(text.c_str(), nullptr) : -1;
    if (when == -1) return std::nullopt;
    return static_cast<int64_t>(when);
}

}  // namespace steplog::savedgames

#pragma once
// How the WebDAV backend's requests reach the server: libcurl on the desktop (WebDavCurl.cpp), the
// browser's XMLHttpRequest on the service's worker thread in the browser build
// (web/WebDavXhr.cpp). A transport is used on the service's thread only. The user and password go
// only into the request's authorisation header, never into a URL, a log line or a file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace steplog {
struct WebDavOptions;
}

namespace steplog::savedgames {

struct HttpResponse {
    // Why no HTTP answer arrived; None when one did (of any status).
    enum class Failure { None, Timeout, CannotConnect, Untrusted, CutShort, BadAddress, TooLarge, Other };
    Failure failure = Failure::None;
    long http = 0;
    std::string body;
    std::string summary;  // the failure in a few words, for the request log
    std::string detail;   // the failure as the transport explains it, for the player
    double seconds = 0;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // method: GET, PUT, PROPFIND, MOVE, DELETE, MKCOL. `body` is sent for PUT and PROPFIND; an
    // answer longer than `maxBody` fails as TooLarge.
    virtual HttpResponse Perform(const char* method, const std::string& url, std::vector<std::string> headers,
                                 std::string_view body, uint64_t maxBody) = 0;
};

std::unique_ptr<HttpTransport> MakeHttpTransport(const WebDavOptions& options);

// Why no request can be made here at all ("" when they can), e.g. a network library missing.
std::string HttpUnavailable();

struct UrlParts {
    std::string scheme;            // lower case, without ':'
    std::string host;              // an IPv6 address in brackets
    std::string path;              // as written (escaped), "/" at least
    bool credentials = false;      // a user or password in the address
    bool queryOrFragment = false;  // a "?" or "#" part
};
// The parts of an absolute URL; nothing when `url` is none.
std::optional<UrlParts> ParseUrl(const std::string& url);

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT" and the older forms) as Unix seconds.
std::optional<int64_t> ParseHttpDate(const std::string& text);

}  // namespace steplog::savedgames

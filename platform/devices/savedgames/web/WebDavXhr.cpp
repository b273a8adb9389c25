// WebDAV requests in the browser: a synchronous XMLHttpRequest on the service's thread, which is a
// Web Worker (the page's own thread never waits). The server must allow this page's origin (CORS:
// docs/web-backup.md lists servers that do); a refused or unreachable server cannot be told
// apart there.
#include <emscripten.h>

#include <chrono>
#include <cstdlib>

#include "platform/devices/savedgames/WebDavSavedGames.h"
#include "platform/devices/savedgames/WebDavTransport.h"

namespace steplog::savedgames {

namespace {

using Failure = HttpResponse::Failure;

// One request: 0 with *status and a malloc'd copy of the answer's body in *data (*length bytes);
// 1 timed out, 2 no answer (network or CORS), 3 the answer was longer than maxBody, 4 anything
// else (its name in *data). Header lines are "Name: value" separated by "\n".
EM_JS(int, SteplogXhr,
      (const char* method, const char* url, const char* headers, const void* body, int bodyLength,
       int timeoutMs, double maxBody, int* status, void** data, int* length),
      {
          var put = function(text) {
              // lengthBytesUTF8 leaves out the terminating zero, so one byte is added. If the
              // allocation fails, *data becomes null and Perform uses its own fallback text.
              var n = lengthBytesUTF8(text) + 1;
              var p = _malloc(n);
              if (p) stringToUTF8(text, p, n);
              HEAP32[data >> 2] = p;
          };
          try {
              var request = new XMLHttpRequest();
              request.open(UTF8ToString(method), UTF8ToString(url), false);
              request.responseType = "arraybuffer";
              request.timeout = timeoutMs;
              // Only the first colon splits a line, so a value that is itself a URL keeps its
              // colons. Lines without a name or with an empty value are skipped.
              UTF8ToString(headers).split("\n").forEach(function(line) {
                  var colon = line.indexOf(":");
                  if (colon <= 0) return;
                  var value = line.slice(colon + 1).trim();
                  if (value) request.setRequestHeader(line.slice(0, colon).trim(), value);
              });
              // Another thread may have grown the shared memory, which leaves this worker's HEAPU8
              // on the old buffer. The views must be renewed before the body is read through them.
              if (wasmMemory.buffer != HEAPU8.buffer) updateGlobalBufferAndViews(wasmMemory.buffer);
              // A copy: a view of shared memory cannot be sent.
              request.send(bodyLength > 0 ? HEAPU8.slice(body, body + bodyLength) : null);
              var bytes = new Uint8Array(request.response || new ArrayBuffer(0));
              // The limit is checked once the whole answer has arrived; exactly maxBody bytes
              // still pass. Nothing is allocated yet, so *data stays null.
              if (bytes.length > maxBody) return 3;
              // At least one byte is requested, so that a null pointer means out of memory even
              // for an empty body.
              var p = _malloc(Math.max(1, bytes.length));
              if (!p) {
                  put("out of memory");
                  return 4;
              }
              // _malloc may itself have grown the memory, so the views are checked again before
              // writing through them.
              if (wasmMemory.buffer != HEAPU8.buffer) updateGlobalBufferAndViews(wasmMemory.buffer);
              HEAPU8.set(bytes, p);
              HEAP32[status >> 2] = request.status;
              HEAP32[data >> 2] = p;
              HEAP32[length >> 2] = bytes.length;
              return 0;
          } catch (e) {
              // A synchronous send reports timeouts and network errors by throwing. An HTTP error
              // such as 404 does not throw and returns 0 above with its status.
              if (e && e.name == "TimeoutError") return 1;
              if (e && e.name == "NetworkError") return 2;
              put(String(e && e.name ? e.name + ": " + e.message : e));
              return 4;
          }
      });

// Writes scheme, host, path and two flags, one per line, for ParseUrl to split. hostname leaves
// out the port.
EM_JS(int, SteplogParseUrl, (const char* text, char* out, int capacity), {
    try {
        var written = UTF8ToString(text);
        var u = new URL(written);
        // u.search and u.hash are empty for a bare trailing "?" or "#", so the written text is
        // searched for the marks too.
        var marks = written.indexOf("?") >= 0 || written.indexOf(String.fromCharCode(35)) >= 0;
        var parts = [
            u.protocol.slice(0, -1).toLowerCase(), u.hostname, u.pathname || "/",
            (u.username || u.password) ? "1" : "0", (u.search || u.hash || marks) ? "1" : "0"
        ];
        stringToUTF8(parts.join("\n"), out, capacity);
        return 1;
    } catch (e) {
        return 0;
    }
});

// Dates before 1970 give negative seconds, so -1 could be a real result; -1e300 lies far outside
// the range of Date and marks unreadable text.
EM_JS(double, SteplogParseHttpDate, (const char* text), {
    var t = Date.parse(UTF8ToString(text));
    return isNaN(t) ? -1e300 : Math.floor(t / 1000);
});

// Three bytes become four digits of six bits: "a:b" gives "YTpi". The casts to unsigned char keep
// bytes from 0x80 up from being sign-extended into the other bits.
std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                     (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out += kDigits[(v >> k) & 63];
    }
    // One or two bytes are left over. Two fill three digits and one "=", so "a:" gives "YTo="; one
    // fills two digits and takes "==".
    if (size_t rest = bytes.size() - i) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

class XhrTransport final : public HttpTransport {
public:
    explicit XhrTransport(const WebDavOptions& options) : options_(options) {}

    HttpResponse Perform(const char* method, const std::string& url, std::vector<std::string> headers,
                         std::string_view body, uint64_t maxBody) override {
        HttpResponse r;
        std::string lines = "Authorization: Basic " + Base64(options_.user + ":" + options_.password);
        for (const std::string& h : headers) {
            // SteplogXhr splits the headers at "\n", so a line break inside one would start
            // another header. Such a header is left out and the request still goes.
            if (h.find_first_of("\r\n") != std::string::npos) continue;
            lines += "\n" + h;
        }
        int status = 0, length = 0;
        void* data = nullptr;
        auto start = std::chrono::steady_clock::now();
        // At least one second is passed, because a timeout of 0 means no limit to XMLHttpRequest.
        // The call blocks this thread until the request ends.
        int outcome = SteplogXhr(method, url.c_str(), lines.c_str(), body.data(),
                                 static_cast<int>(body.size()), std::max(1, options_.timeoutSeconds) * 1000,
                                 static_cast<double>(maxBody), &status, &data, &length);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        switch (outcome) {
            case 0:
                r.http = status;
                // The explicit length keeps zero bytes in a binary body.
                r.body.assign(static_cast<const char*>(data), static_cast<size_t>(length));
                break;
            case 1:
                r.failure = Failure::Timeout;
                r.summary = "Timeout was reached";
                r.detail = "no answer within " + std::to_string(options_.timeoutSeconds) + " s";
                break;
            case 2:
                r.failure = Failure::CannotConnect;
                r.summary = "No answer";
                r.detail = "no answer, or the server does not let this page in (CORS)";
                break;
            case 3:
                r.failure = Failure::TooLarge;
                r.summary = "Answer too large";
                r.detail = r.summary;
                break;
            default:
                r.failure = Failure::Other;
                r.summary = "Request failed";
                r.detail = data ? static_cast<const char*>(data) : "the browser refused the request";
                break;
        }
        // The buffer came from _malloc in the script and belongs to this call. It is still null
        // after outcomes 1 to 3, which free accepts.
        std::free(data);
        return r;
    }

private:
    // Only a reference is kept, so the options passed to MakeHttpTransport must outlive the
    // transport.
    const WebDavOptions& options_;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeHttpTransport(const WebDavOptions& options) {
    return std::make_unique<XhrTransport>(options);
}

std::string HttpUnavailable() {
    return "";
}

std::optional<UrlParts> ParseUrl(const std::string& url) {
    // Percent-escaping can turn one byte into three characters; the 64 extra leave room for
    // separators and flags. A 20-byte URL gets 124 bytes.
    std::string text(url.size() * 3 + 64, '\0');
    if (!SteplogParseUrl(url.c_str(), text.data(), static_cast<int>(text.size()))) return std::nullopt;
    text.resize(text.find('\0'));
    std::vector<std::string> fields;
    size_t from = 0;
    // For "https\nexample.org\n/dav/\n0\n0" the loop takes four fields, and the line after it
    // takes the last, which has no newline behind it.
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        fields.push_back(text.substr(from, nl - from));
    fields.push_back(text.substr(from));
    if (fields.size() != 5) return std::nullopt;
    UrlParts parts;
    parts.scheme = fields[0];
    parts.host = fields[1];
    parts.path = fields[2];
    parts.credentials = fields[3] == "1";
    parts.queryOrFragment = fields[4] == "1";
    return parts;
}

std::optional<int64_t> ParseHttpDate(const std::string& text) {
    double t = SteplogParseHttpDate(text.c_str());
    // Comparing with -1e299 separates the -1e300 marker from real times without testing doubles
    // for equality.
    if (t < -1e299) return std::nullopt;
    return static_cast<int64_t>(t);
}

}  // namespace steplog::savedgames

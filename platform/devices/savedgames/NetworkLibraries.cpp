/*
 * Opens shared libraries at run time and fills tables of function pointers by symbol name. Each
 * accessor passes its own static table, once flag and fill function to Load, which does the work
 * on the first call only. The outcome stays for the rest of the process, so a failed load is not
 * tried again and later callers get the same reason.
 */
#include "platform/devices/savedgames/NetworkLibraries.h"

#include <dlfcn.h>
#include <openssl/opensslv.h>

#include <mutex>

#include "platform/base/Log.h"

namespace steplog::savedgames {

namespace {

// The names the libraries' binary interfaces carry (their SONAME): libcurl's has been 4 since
// 2006 whatever its version; OpenSSL's follows its major version.
#define STEPLOG_STRINGIFY2(x) #x
// The extra level makes the preprocessor expand the argument before # quotes it: a major version
// of 3 gives "3" and so libcrypto.so.3, where a single level would quote the macro's own name.
#define STEPLOG_STRINGIFY(x) STEPLOG_STRINGIFY2(x)
constexpr const char* kCurlFile = "libcurl.so.4";
constexpr const char* kExpatFile = "libexpat.so.1";
constexpr const char* kCryptoFile = "libcrypto.so." STEPLOG_STRINGIFY(OPENSSL_VERSION_MAJOR);

// A library opened once, with every function of its table looked up; the handle stays open for
// the rest of the program.
template <class Table>
struct Loaded {
    Table table{};
    bool ok = false;
    std::string why;

    template <class F>
    void Resolve(void* handle, F& fn, const char* name) {
        // After the first missing function the remaining lookups are skipped, so the reason names
        // that one and the later pointers stay null.
        if (!ok) return;
        void* symbol = dlsym(handle, name);
        if (!symbol) {
            ok = false;
            why = fmt::format("it has no function {}", name);
            return;
        }
        fn = reinterpret_cast<F>(symbol);
    }
};

template <class Table, class Fill>
const Table* Load(Loaded<Table>& loaded, std::once_flag& once, const char* file, Fill fill,
                  std::string* why) {
    std::call_once(once, [&] {
        // RTLD_NOW binds the library's undefined functions here, so an unmet dependency fails the
        // load instead of a later call; RTLD_LOCAL keeps its symbols from resolving references in
        // libraries loaded afterwards.
        void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = dlerror();
            loaded.why = fmt::format("{} cannot be loaded ({})", file, error ? error : "not found");
        } else {
            // Must be set before the fill runs, because Resolve does nothing while it is false.
            loaded.ok = true;
            fill(handle, loaded);
            if (!loaded.ok) loaded.why = fmt::format("{}: {}", file, loaded.why);
        }
        if (!loaded.ok) LogError("Backup: {0}", loaded.why);
    });
    // Reading without a lock is sound: call_once returns only after the fill has finished, and
    // nothing writes to the result afterwards.
    if (!loaded.ok && why) *why = loaded.why;
    return loaded.ok ? &loaded.table : nullptr;
}

}  // namespace

const CurlLibrary* Curl(std::string* why) {
    static Loaded<CurlLibrary> loaded;
    static std::once_flag once;
    return Load(
        loaded, once, kCurlFile,
        [](void* h, Loaded<CurlLibrary>& l) {
            CurlLibrary& t = l.table;
            l.Resolve(h, t.global_init, "curl_global_init");
            l.Resolve(h, t.easy_init, "curl_easy_init");
            l.Resolve(h, t.easy_cleanup, "curl_easy_cleanup");
            l.Resolve(h, t.easy_reset, "curl_easy_reset");
            l.Resolve(h, t.easy_setopt, "curl_easy_setopt");
            l.Resolve(h, t.easy_perform, "curl_easy_perform");
            l.Resolve(h, t.easy_getinfo, "curl_easy_getinfo");
            l.Resolve(h, t.easy_strerror, "curl_easy_strerror");
            l.Resolve(h, t.easy_escape, "curl_easy_escape");
            l.Resolve(h, t.easy_unescape, "curl_easy_unescape");
            l.Resolve(h, t.free, "curl_free");
            l.Resolve(h, t.getdate, "curl_getdate");
            l.Resolve(h, t.slist_append, "curl_slist_append");
            l.Resolve(h, t.slist_free_all, "curl_slist_free_all");
            l.Resolve(h, t.url, "curl_url");
            l.Resolve(h, t.url_set, "curl_url_set");
            l.Resolve(h, t.url_get, "curl_url_get");
            l.Resolve(h, t.url_cleanup, "curl_url_cleanup");
            // Testing ok first keeps this from calling through a null pointer. It runs inside the
            // once block, so threads arriving together wait until libcurl is initialised, and a
            // failure here makes the accessor give nullptr although every function was found.
            if (l.ok && t.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
                l.ok = false;
                l.why = "curl_global_init failed";
            }
        },
        why);
}

const ExpatLibrary* Expat(std::string* why) {
    static Loaded<ExpatLibrary> loaded;
    static std::once_flag once;
    return Load(
        loaded, once, kExpatFile,
        [](void* h, Loaded<ExpatLibrary>& l) {
            ExpatLibrary& t = l.table;
            l.Resolve(h, t.ParserCreateNS, "XML_ParserCreateNS");
            l.Resolve(h, t.SetUserData, "XML_SetUserData");
            l.Resolve(h, t.SetElementHandler, "XML_SetElementHandler");
            l.Resolve(h, t.SetCharacterDataHandler, "XML_SetCharacterDataHandler");
            l.Resolve(h, t.Parse, "XML_Parse");
            l.Resolve(h, t.ParserFree, "XML_ParserFree");
        },
        why);
}

const CryptoLibrary* Crypto(std::string* why) {
    static Loaded<CryptoLibrary> loaded;
    static std::once_flag once;
    return Load(
        loaded, once, kCryptoFile,
        [](void* h, Loaded<CryptoLibrary>& l) {
            l.Resolve(h, l.table.Digest, "EVP_Digest");
            l.Resolve(h, l.table.sha256, "EVP_sha256");
        },
        why);
}

}  // namespace steplog::savedgames

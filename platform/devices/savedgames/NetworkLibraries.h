#pragma once
// The libraries of online backups, loaded the first time a backup needs them instead of when a
// program starts: libcurl (with the TLS, Kerberos, LDAP and IDN libraries it pulls in), expat and
// OpenSSL's libcrypto. Most runs of the app and of the command line never make a backup, and
// loading these costs more than a whole command-line recognition of a photo.
//
// Each accessor loads its library once (thread-safe) and gives nullptr, with the reason in
// `why`, when it cannot be loaded or lacks a function; the tables' pointers are then all set.

#include <curl/curl.h>
#include <openssl/evp.h>

#include <string>

#include "platform/devices/savedgames/ExpatLibrary.h"

namespace steplog::savedgames {

struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_easy_escape) easy_escape;
    decltype(&::curl_easy_unescape) easy_unescape;
    decltype(&::curl_free) free;
    decltype(&::curl_getdate) getdate;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
};

struct CryptoLibrary {
    decltype(&::EVP_Digest) Digest;
    decltype(&::EVP_sha256) sha256;
};

// libcurl, after curl_global_init.
const CurlLibrary* Curl(std::string* why = nullptr);
const CryptoLibrary* Crypto(std::string* why = nullptr);

}  // namespace steplog::savedgames

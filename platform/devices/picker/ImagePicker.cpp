/*
 * Carries a picker's answer, a JSON text naming a picture, between the picker and the request that
 * waits for it. GalleryItemObject writes and reads that text, with Escape and Unescape handling
 * the path. Koi opens the picker through its backend and, when an answer arrives, passes it to
 * imageDelegate and lets the backend clean up.
 */
#include "platform/devices/picker/ImagePicker.h"

#include "platform/base/Json.h"
#include "platform/base/Log.h"

namespace steplog {

namespace {

// The JSON escapes of a text; the reader keeps escapes as written, so Parse undoes these.
std::string Escape(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20)
                    out += fmt::format("\\u{:04x}", c);
                else
                    out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                // i stands on the u and the digits at i + 1 to i + 4, so i + 4 must still be a
                // valid index.
                if (i + 4 >= text.size()) return std::nullopt;
                unsigned code = 0;
                for (int k = 1; k <= 4; ++k) {
                    char h = text[i + k];
                    code <<= 4;
                    if (h >= '0' && h <= '9')
                        code |= h - '0';
                    else if (h >= 'a' && h <= 'f')
                        code |= h - 'a' + 10;
                    else if (h >= 'A' && h <= 'F')
                        code |= h - 'A' + 10;
                    else
                        return std::nullopt;
                }
                // This leaves i on the last digit; the loop's own increment then steps past it.
                i += 4;
                // UTF-8 of the code point (paths from pickers are UTF-8; surrogates are refused).
                if (code >= 0xD800 && code <= 0xDFFF) return std::nullopt;
                if (code < 0x80)
                    out += static_cast<char>(code);
                else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | code >> 6);
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | code >> 12);
                    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::string GalleryItemObject::ToJson() const {
    // Width and height go in as plain numbers and the path through Escape, so Parse gets back the
    // same path, quotes and backslashes included.
    return fmt::format("{{\"width\":{},\"height\":{},\"path\":\"{}\"}}", width, height, Escape(path));
}

std::optional<GalleryItemObject> GalleryItemObject::Parse(std::string_view message) {
    JsonReadResult read = ReadJson(message);
    if (!read || !read.value->IsObject()) {
        LogError("GAL Cannot read the picker's answer: {0}", read ? "not an object" : read.error);
        return std::nullopt;
    }
    const Json& v = *read.value;
    GalleryItemObject item;
    item.width = v["width"].AsInt(0);
    item.height = v["height"].AsInt(0);
    std::optional<std::string> path = v["path"].IsString() ? Unescape(v["path"].AsString()) : std::nullopt;
    if (!path || path->empty() || path->find('\0') != std::string::npos) {
        LogError("GAL The picker's answer names no picture");
        return std::nullopt;
    }
    item.path = *path;
    return item;
}

Koi& Koi::getInstance() {
    // Created on the first call and shared by the whole program; C++ guarantees that the
    // initialization runs once even with several threads.
    static Koi instance;
    return instance;
}

void Koi::openGallery() {
    if (backend_.launchGallery)
        backend_.launchGallery();
    else
        LogWarning("GAL No image picker on this platform");
}

void Koi::openCamera() {
    if (backend_.launchCamera)
        backend_.launchCamera();
    else
        LogWarning("GAL No camera picker on this platform");
}

void Koi::cleanUp() {
    if (backend_.cleanUp) backend_.cleanUp();
}

void Koi::handleImage(const std::string& param) {
    if (!imageDelegate) {
        LogInfo("You must assign imageDelegate first");
        return;
    }
    // The data is fetched before the delegate runs and before cleanUp lets the backend release it.
    // A backend without getPluginData gives an empty text.
    std::string data = backend_.getPluginData ? backend_.getPluginData() : std::string();
    // The delegate may register the next request; call a copy.
    ImageDataReceived delegate = imageDelegate;
    // imageDelegate is not cleared, so a later answer reaches the same delegate unless a new one
    // has been assigned.
    delegate(param, data);
    cleanUp();
}

}  // namespace steplog

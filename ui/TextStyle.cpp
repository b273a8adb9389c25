/*
 * Turns style descriptors into TextStyle values and keeps the named ones in a registry. A
 * descriptor is split at its first dot: the name is looked up in Res, and the rest goes to
 * operator[], which applies it to a copy of the style found. Res fills itself on first access and
 * builds some entries from descriptors, so ByDescr and Res::Instance call each other during that
 * phase.
 */
#include "ui/TextStyle.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/engine/Resources.h"

namespace steplog {
namespace {

std::string_view Trim(std::string_view text) {
    auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<int> ParseInt(std::string_view piece) {
    piece = Trim(piece);
    // from_chars accepts a minus sign but not a plus, so a leading plus is dropped here.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The number must use up the whole piece: "18px" is refused, as is a value too large for int.
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace

steplog::Font* TextStyle::DefaultFont() {
    return Resources::DefaultFont();
}

TextStyle TextStyle::Font(steplog::Font* newFont) const {
    TextStyle s = *this;
    s.font = newFont;
    return s;
}

TextStyle TextStyle::ResFont(std::string_view resourcePath) const {
    return Font(Resources::LoadFont(resourcePath));
}

TextStyle TextStyle::Size(int newSize) const {
    TextStyle s = *this;
    s.size = newSize;
    return s;
}

TextStyle TextStyle::Color(Color32 newColor) const {
    TextStyle s = *this;
    s.color = newColor;
    return s;
}

TextStyle TextStyle::Color(std::string_view colorText) const {
    auto parsed = ParseHtmlColor(colorText);
    if (!parsed) {
        LogInfo("Can't parse color {0}", colorText);
        return *this;
    }
    return Color(ToColor32(*parsed));
}

TextStyle TextStyle::A(int alphaByte) const {
    TextStyle s = *this;
    // Clamped before narrowing, since a plain cast would wrap 300 round to 44.
    s.color.a = static_cast<uint8_t>(std::clamp(alphaByte, 0, 255));
    return s;
}

TextStyle TextStyle::A(double alpha) const {
    // NaN becomes 0 because converting it to int is undefined. An alpha of 0.5 gives 127.5, stored
    // as 127.
    double scaled = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0) * 255.0;
    return A(static_cast<int>(scaled));
}

TextStyle TextStyle::Italic(bool on) const {
    TextStyle s = *this;
    s.fontStyle = on ? FontStyle::Italic : FontStyle::Normal;
    return s;
}

TextStyle TextStyle::Align(TextAlign alignment) const {
    TextStyle s = *this;
    s.align = alignment;
    return s;
}

// Walks the pieces between dots and changes one copy, so the later of two sizes wins: "18.20" ends
// at 20. For "i.#32323280" the first piece is "i", and the next search starts at index 2.
TextStyle TextStyle::operator[](std::string_view modifiers) const {
    TextStyle s = *this;
    size_t start = 0;
    while (true) {
        size_t dot = modifiers.find('.', start);
        std::string_view piece =
            modifiers.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // The colour and "i" tests take the piece untrimmed; only ParseInt strips blanks, so " 18
        // " is a size but " i" is an error.
        if (!piece.empty() && piece.front() == '#') {
            s.color = ToColor32(ParseColorLogged(piece));
        } else if (piece == "i") {
            s.fontStyle = FontStyle::Italic;
        } else if (auto n = ParseInt(piece)) {
            s.size = *n;
        } else {
            // A bad piece leaves the style as it is and the loop goes on. An empty piece, as after
            // the trailing dot in "18.", is reported here too.
            LogError("Can't parse size {0} from {1}", piece, modifiers);
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return s;
}

std::optional<TextStyle> TextStyle::ByDescr(std::string_view descr) {
    size_t dot = descr.find('.');
    // Without a dot the length is npos, so the whole descriptor is the name.
    std::string_view name = descr.substr(0, dot);
    const TextStyle* base = Res::Instance().Find(name);
    if (!base) {
        LogError("Unknown text style '{0}' in '{1}'", name, descr);
        return std::nullopt;
    }
    if (dot == std::string_view::npos) return *base;
    return (*base)[descr.substr(dot + 1)];
}

TextStyle TextStyle::ByDescrOrDefault(std::string_view descr) {
    // An unknown name has already been logged by ByDescr. The modifiers still count: an
    // unregistered name followed by ".18" gives the default style at size 18.
    if (auto style = ByDescr(descr)) return *style;
    size_t dot = descr.find('.');
    return dot == std::string_view::npos ? TextStyle() : TextStyle()[descr.substr(dot + 1)];
}

Res& Res::Instance() {
    // The registry is reachable before it is filled, so the styles made from descriptors in Fill
    // already see the plain ones. The UI runs on one thread.
    static Res instance;
    if (!instance.started_) {
        // Set before Fill, because Fill comes back here through ByDescr; with the flag still
        // false, that nested call would start filling again without end.
        instance.started_ = true;
        instance.Fill();
    }
    return instance;
}

const TextStyle* Res::Find(std::string_view name) const {
    // The map's transparent comparator lets a string_view be looked up without building a string.
    auto it = styles.find(name);
    return it == styles.end() ? nullptr : it->second.get();
}

// Order matters: "bold" must be registered before the descriptors below that start from it, or
// they would fall back to the default style.
void Res::Fill() {
    auto base = std::make_shared<const TextStyle>();
    styles[""] = base;
    styles["user"] = base;
    styles["normal"] = std::make_shared<const TextStyle>(base->ResFont("Fonts/Eurostile"));
    styles["bold"] = std::make_shared<const TextStyle>(base->ResFont("Fonts/EurostileBold"));
    auto fromDescr = [this](const char* name, std::string_view descr) {
        auto style = TextStyle::ByDescr(descr);
        styles[name] = std::make_shared<const TextStyle>(style ? *style : TextStyle());
    };
    fromDescr("whiteBold", "bold.#FFFFFF");
    fromDescr("blackBold", "bold.#000000");
    // Takes the bold font at size 18 and keeps the default colour and alignment.
    fromDescr("button", "bold.18");
}

}  // namespace steplog

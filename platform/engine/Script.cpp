/*
 * Plays a list of text commands as simulated input to the app, spread over frames. Parse keeps the
 * lines with a known verb and enough arguments, so Step can index the required arguments
 * unchecked. Each Step first serves work left by an earlier command, in the order release, drag
 * move, wait, and such work uses up the whole frame. Otherwise it runs commands from next_ onward
 * until one ends the frame. The helpers for labels and dumps walk the UI tree from an object
 * downwards and skip inactive branches.
 */
#include "platform/engine/Script.h"

#include <optional>
#include <sstream>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/engine/App.h"
#include "platform/engine/Input.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/Text.h"
#include "platform/engine/UIObject.h"

namespace steplog {

namespace {

// Splits a line into words; a double-quoted word may hold blanks and \" \n \\ escapes.
std::vector<std::string> Words(const std::string& line) {
    // Quotes and '#' are special only where a word begins, so a#b is one word. Escapes work only
    // inside quotes: the quoted path "C:\new" turns \n into a line break, while the same path
    // unquoted keeps its backslash. An empty pair of quotes still yields a word, an empty one.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                // The bound check keeps a backslash that ends the line as an ordinary character
                // instead of reading past the end.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    char n = line[++i];
                    w += n == 'n' ? '\n' : n;
                } else {
                    w += line[i];
                }
                ++i;
            }
            // Steps over the closing quote. If the quote was never closed, i ends up past the
            // line's end, which the outer loop's < test accepts, and the word is kept as read.
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
        }
        out.push_back(w);
    }
    return out;
}

struct KeyName {
    const char* name;
    Key key;
};
// Names are matched exactly, including case. Escape and Back give the same key.
const KeyName kKeys[] = {{"Escape", Key::Escape},
                         {"Back", Key::Escape},
                         {"Enter", Key::Enter},
                         {"Tab", Key::Tab},
                         {"Space", Key::Space},
                         {"Backspace", Key::Backspace},
                         {"Delete", Key::Delete},
                         {"Left", Key::Left},
                         {"Right", Key::Right},
                         {"Up", Key::Up},
                         {"Down", Key::Down},
                         {"Home", Key::Home},
                         {"End", Key::End},
                         {"PageUp", Key::PageUp},
                         {"PageDown", Key::PageDown},
                         {"A", Key::A},
                         {"C", Key::C},
                         {"V", Key::V},
                         {"X", Key::X},
                         {"Z", Key::Z}};

// The least number of arguments a verb needs, not the exact number: optional ones, such as the
// frame count of drag, are looked for in Step. An unknown verb gives the largest size_t, which
// Parse tests for. A new verb needs an entry here as well as a branch in Step, or Parse drops its
// lines.
size_t ArgCount(const std::string& verb) {
    if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") return 2;
    if (verb == "drag") return 4;
    if (verb == "wheel") return 3;
    if (verb == "key" || verb == "text" || verb == "drop" || verb == "wait" || verb == "tapobj" ||
        verb == "taptext" || verb == "screenshot")
        return 1;
    if (verb == "quit" || verb == "dump") return 0;
    return static_cast<size_t>(-1);
}

// Logs the shown objects under `o` by their paths, for finding what a script can tap.
void DumpShown(const UIObject& o, const std::string& path, int depth) {
    // An inactive object hides its whole subtree, so the walk ends there. Depths 0 to 12 are
    // logged, and anything deeper is left out.
    if (!o.ActiveSelf() || depth > 12) return;
    LogInfo("Script dump: {0}", path);
    for (size_t i = 0; i < o.ChildCount(); ++i)
        if (const UIObject* child = o.Child(i))
            DumpShown(*child, path.empty() ? child->Name() : path + "/" + child->Name(), depth + 1);
}

// Reads a number without throwing: text that does not start with one, or is out of range, gives 0.
// std::stof ignores what follows the number, so "12px" reads as 12.
float F(const std::string& s) {
    try {
        return std::stof(s);
    } catch (...) {
        return 0;
    }
}

// Where the `nth` text reading exactly `text` stands on the screen (window units, y down): an
// active label whose middle lies inside the window and inside every mask around it (a scroll
// view's part out of view does not count), in the tree's order.
std::optional<Vec2> ShownTextAt(App& app, const std::string& text, size_t nth) {
    const Vec2 window = app.ScreenSizeUnits();
    std::optional<Vec2> found;
    size_t seen = 0;
    // The lambda receives itself as `self` because a lambda held in an auto variable cannot name
    // itself. Testing ActiveSelf at each level is enough, as the walk comes down from the root and
    // never enters an inactive branch.
    auto visit = [&](auto&& self, const UIObject& o) -> void {
        if (found || !o.ActiveSelf()) return;
        if (const Text* t = o.GetComponent<Text>(); t && t->Enabled() && t->GetText() == text) {
            const Vec2 mid = o.Transform().WorldRect().Center();
            bool shown = mid.x >= 0 && mid.y >= 0 && mid.x <= window.x && mid.y <= window.y;
            // Goes up through all the ancestors, since masks can be nested; the first one that
            // excludes the middle settles it.
            for (const UIObject* p = o.Parent(); p && shown; p = p->Parent())
                if (p->GetComponent<RectMask>()) shown = p->Transform().WorldRect().Contains(mid);
            // seen is raised only for labels that are shown, because && skips the second test
            // otherwise. With nth = 1 the first shown match compares 0 and raises seen to 1, and
            // the second compares 1 and is taken.
            if (shown && seen++ == nth) {
                found = app.WorldToScreen(mid);
                return;
            }
        }
        for (size_t i = 0; i < o.ChildCount(); ++i) self(self, *o.Child(i));
    };
    visit(visit, app.Root());
    return found;
}

}  // namespace

Script Script::Parse(const std::string& text) {
    Script script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in a warning is the
        // line's place in the text.
        ++number;
        auto words = Words(line);
        if (words.empty()) continue;
        // Taking begin() + 1 relies on the empty check above; a verb without arguments gets an
        // empty list.
        Command c{words[0], {words.begin() + 1, words.end()}, number};
        size_t need = ArgCount(c.verb);
        // Only the verb and the argument count are checked here. Bad values, such as an unknown
        // key name, come to light when Step reaches the command.
        if (need == static_cast<size_t>(-1) || c.args.size() < need) {
            LogWarning("Script line {0}: cannot read '{1}'; skipped", number, line);
            continue;
        }
        script.commands_.push_back(std::move(c));
    }
    return script;
}

// A file that cannot be read gives an empty script, which is Done from the start, so the caller
// sees no failure other than the log entry.
Script Script::Load(const std::string& path) {
    auto text = ReadFile(path);
    if (!text) {
        LogError("Cannot read the script '{0}'", path);
        return {};
    }
    return Parse(*text);
}

void Script::Step(App& app) {
    // The second half of a tap or drag. The press went out in an earlier frame, and the return
    // keeps the next command for the frame after the release.
    if (releaseNextFrame_) {
        app.InjectPointerUp({releaseAt_[0], releaseAt_[1]});
        releaseNextFrame_ = false;
        return;
    }
    if (dragFramesLeft_ > 0) {
        --dragFramesLeft_;
        // The counter is lowered first, so t runs from 1/N to exactly 1. Dragging from x = 0 to
        // 100 in 2 frames moves to 50, then to 100; the release follows one frame later, after the
        // last move has been delivered.
        float t = 1.0f - static_cast<float>(dragFramesLeft_) / dragFramesTotal_;
        Vec2 p{dragFrom_[0] + (dragTo_[0] - dragFrom_[0]) * t,
               dragFrom_[1] + (dragTo_[1] - dragFrom_[1]) * t};
        app.InjectPointerMove(p);
        if (dragFramesLeft_ == 0) {
            releaseNextFrame_ = true;
            releaseAt_[0] = dragTo_[0];
            releaseAt_[1] = dragTo_[1];
        }
        return;
    }
    if (pendingFrames_ > 0) {
        --pendingFrames_;
        return;
    }
    // Run commands until one that needs frames to pass.
    while (next_ < commands_.size()) {
        // next_ moves on before the command runs, so a command that fails and continues is not
        // tried again.
        const Command& c = commands_[next_++];
        const auto& a = c.args;
        if (c.verb == "tap") {
            app.InjectPointerDown({F(a[0]), F(a[1])});
            releaseNextFrame_ = true;
            releaseAt_[0] = F(a[0]);
            releaseAt_[1] = F(a[1]);
            return;
        }
        if (c.verb == "down") {
            app.InjectPointerDown({F(a[0]), F(a[1])});
            return;
        }
        if (c.verb == "move") {
            app.InjectPointerMove({F(a[0]), F(a[1])});
            return;
        }
        if (c.verb == "up") {
            app.InjectPointerUp({F(a[0]), F(a[1])});
            return;
        }
        if (c.verb == "drag") {
            dragFrom_[0] = F(a[0]);
            dragFrom_[1] = F(a[1]);
            dragTo_[0] = F(a[2]);
            dragTo_[1] = F(a[3]);
            // At least one frame is forced, because Step divides by the total. Only the press
            // happens now; the moves start in the next frame.
            dragFramesTotal_ = dragFramesLeft_ = a.size() > 4 ? std::max(1, static_cast<int>(F(a[4]))) : 10;
            app.InjectPointerDown({dragFrom_[0], dragFrom_[1]});
            return;
        }
        if (c.verb == "wheel") {
            app.InjectWheel({F(a[0]), F(a[1])}, F(a[2]));
            return;
        }
        if (c.verb == "key") {
            Key key = Key::Unknown;
            for (auto& k : kKeys)
                if (a[0] == k.name) key = k.key;
            if (key == Key::Unknown) {
                LogWarning("Script line {0}: unknown key '{1}'", c.line, a[0]);
                // A command that cannot be carried out uses no frame: the next one runs at once.
                // The missing targets of tapobj and taptext are handled the same way.
                continue;
            }
            bool shift = false, ctrl = false;
            // The modifiers may come in either order after the key name; other words are ignored.
            for (size_t i = 1; i < a.size(); ++i) {
                shift = shift || a[i] == "shift";
                ctrl = ctrl || a[i] == "ctrl";
            }
            app.InjectKey(static_cast<int>(key), shift, ctrl);
            return;
        }
        if (c.verb == "text") {
            app.InjectText(a[0]);
            return;
        }
        if (c.verb == "drop") {
            app.InjectFileDrop(a[0]);
            return;
        }
        if (c.verb == "wait") {
            // This frame counts as the first of the wait, hence the - 1: "wait 3" leaves 2, and
            // the next command runs three frames from now. "wait 0" still ends the current frame,
            // just as "wait 1" does.
            pendingFrames_ = std::max(0, static_cast<int>(F(a[0])) - 1);
            return;
        }
        if (c.verb == "tapobj") {
            UIObject* o = app.Root().Find(a[0]);
            if (!o) {
                LogWarning("Script line {0}: no object '{1}'", c.line, a[0]);
                continue;
            }
            // Pointer input takes window units with y down, so the world centre is converted
            // first.
            Vec2 s = app.WorldToScreen(o->Transform().WorldRect().Center());
            // A player cannot tap what is hidden or scrolled off the screen: the tap still goes
            // where the object is, but the script says it missed.
            Vec2 size = app.ScreenSizeUnits();
            if (!o->ActiveInHierarchy() || s.x < 0 || s.y < 0 || s.x > size.x || s.y > size.y)
                LogWarning("Script line {0}: '{1}' is not on the screen", c.line, a[0]);
            app.InjectPointerDown(s);
            releaseNextFrame_ = true;
            releaseAt_[0] = s.x;
            releaseAt_[1] = s.y;
            return;
        }
        if (c.verb == "taptext") {
            // A negative or unreadable index counts as 0. Unlike tapobj, which taps even where it
            // warns, nothing is pressed when no shown label matches.
            const size_t nth = a.size() > 1 ? static_cast<size_t>(std::max(0.0f, F(a[1]))) : 0;
            std::optional<Vec2> at = ShownTextAt(app, a[0], nth);
            if (!at) {
                if (nth == 0)
                    LogWarning("Script line {0}: no label reading '{1}' is shown", c.line, a[0]);
                else
                    LogWarning("Script line {0}: '{1}' is shown fewer than {2} times", c.line, a[0], nth + 1);
                continue;
            }
            app.InjectPointerDown(*at);
            releaseNextFrame_ = true;
            releaseAt_[0] = at->x;
            releaseAt_[1] = at->y;
            return;
        }
        if (c.verb == "screenshot") {
            app.SaveScreenshot(a[0]);
            // Neither this nor dump ends the frame, so the command that follows still runs in this
            // Step.
            continue;
        }
        if (c.verb == "dump") {
            UIObject* o = a.empty() ? &app.Root() : app.Root().Find(a[0]);
            // The given path is used as the prefix, so the logged paths start below the root and
            // can be passed to tapobj as they are.
            if (o)
                DumpShown(*o, a.empty() ? std::string() : a[0], 0);
            else
                LogWarning("Script line {0}: no object '{1}'", c.line, a[0]);
            continue;
        }
        if (c.verb == "quit") {
            app.Quit();
            return;
        }
    }
}

}  // namespace steplog

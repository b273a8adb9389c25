/*
 * Holds the input of the current frame in one process-wide State and answers polls from it. Pushed
 * keys and text first wait in pending buffers. A frame needs BeginFrame, which empties the last
 * frame's keys and text, and then CommitPending, which moves the pending ones over. Composition,
 * pointer, touch count and clipboard skip this queue and take effect at once. Clipboard and text
 * input calls reach SDL only while its video subsystem runs.
 */
#include "platform/engine/Input.h"

#include <SDL.h>

#include <algorithm>

namespace steplog {

namespace {
struct State {
    std::vector<KeyEvent> keys, pendingKeys;
    std::string text, pendingText;
    std::string composition;
    Vec2 pointer;
    int touches = 0;
    std::string clipboard;
    bool textInput = false;
    bool escapeTakenByTextInput = false;
};
// Built on first use, so static initialisers elsewhere cannot reach it too early.
State& S() {
    static State s;
    return s;
}
bool VideoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

bool Input::GetKeyDown(Key key) {
    if (key == Key::Escape && S().escapeTakenByTextInput) return false;
    return std::any_of(S().keys.begin(), S().keys.end(),
                       [key](const KeyEvent& e) { return e.key == key && !e.repeat; });
}
const std::vector<KeyEvent>& Input::KeyEvents() {
    return S().keys;
}
const std::string& Input::TextTyped() {
    return S().text;
}
const std::string& Input::CompositionText() {
    return S().composition;
}
Vec2 Input::PointerPosition() {
    return S().pointer;
}
int Input::TouchCount() {
    return S().touches;
}

void Input::BeginFrame() {
    S().keys.clear();
    S().text.clear();
}
void Input::CommitPending() {
    // While a text field has the keyboard, Escape ends its editing and is not also the back key
    // (as the back key first closes the on-screen keyboard on a phone).
    S().escapeTakenByTextInput =
        S().textInput && std::any_of(S().pendingKeys.begin(), S().pendingKeys.end(),
                                     [](const KeyEvent& e) { return e.key == Key::Escape; });
    for (KeyEvent e : S().pendingKeys) {
        // Pending offsets count from the pending text, so they are shifted past text already
        // committed: with "ab" committed and "c" pending before Enter, 1 becomes 3. The text is
        // appended after this loop because the shift needs the old size.
        e.textBefore += S().text.size();
        S().keys.push_back(e);
    }
    S().text += S().pendingText;
    S().pendingKeys.clear();
    S().pendingText.clear();
}
void Input::PushKey(const KeyEvent& e) {
    S().pendingKeys.push_back(e);
    // Replaces the caller's textBefore with the amount of text pending now, which records the
    // order of keys and text.
    S().pendingKeys.back().textBefore = S().pendingText.size();
}
void Input::PushText(const std::string& utf8) {
    S().pendingText += utf8;
}
void Input::SetComposition(const std::string& utf8) {
    S().composition = utf8;
}
void Input::SetPointerPosition(Vec2 world) {
    S().pointer = world;
}
void Input::SetTouchCount(int count) {
    S().touches = count;
}

std::string Input::ClipboardText() {
    if (VideoRunning() && SDL_HasClipboardText()) {
        char* t = SDL_GetClipboardText();
        std::string s = t ? t : "";
        // SDL hands over an allocated copy that the caller must release.
        SDL_free(t);
        return s;
    }
    return S().clipboard;
}

void Input::SetClipboardText(const std::string& utf8) {
    S().clipboard = utf8;
    if (VideoRunning()) SDL_SetClipboardText(utf8.c_str());
}

void Input::StartTextInput(const steplog::Rect& area) {
    S().textInput = true;
    if (!VideoRunning()) return;
    SDL_Rect r{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.width),
               static_cast<int>(area.height)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
}

void Input::StopTextInput() {
    S().textInput = false;
    S().composition.clear();
    if (VideoRunning()) SDL_StopTextInput();
}

bool Input::TextInputActive() {
    return S().textInput;
}

}  // namespace steplog

#pragma once
// Per-frame input state that components poll in Update: keys that went down this frame (the back
// key above all), text typed this frame, the pointer. Filled by the event system from SDL events
// or from a script; cleared at the start of every frame.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"

namespace steplog {

// Keys the app cares about, independent of SDL's codes.
enum class Key {
    Unknown,
    Escape,  // the back key: Escape on desktop, the Android back key
    Enter,
    Tab,
    Space,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    A,
    C,
    V,
    X,
    Z,
};

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;  // Ctrl, or Cmd on macOS
    bool alt = false;
};

struct KeyEvent {
    Key key = Key::Unknown;
    KeyModifiers mods;
    bool repeat = false;
    size_t textBefore = 0;  // bytes of this frame's typed text that came before the key
};

class Input {
public:
    // Whether the key went down during this frame (the back key is polled this way). Escape
    // pressed while a text field is being edited only ends the editing: it does not count here.
    static bool GetKeyDown(Key key);
    static bool BackKeyDown() { return GetKeyDown(Key::Escape); }
    // Key presses of this frame in order.
    static const std::vector<KeyEvent>& KeyEvents();
    // Text typed this frame (UTF-8), committed by the keyboard or the input method.
    static const std::string& TextTyped();
    // The input method's text being composed (not yet committed), and its cursor.
    static const std::string& CompositionText();
    // Last known pointer world position (UI units).
    static Vec2 PointerPosition();
    static int TouchCount();

    // --- Fed by the engine. Keys and text pushed between frames (or while polling) become this
    // frame's input at CommitPending.
    static void BeginFrame();
    static void CommitPending();
    static void PushKey(const KeyEvent& e);
    static void PushText(const std::string& utf8);
    static void SetComposition(const std::string& utf8);
    static void SetPointerPosition(Vec2 world);
    static void SetTouchCount(int count);
    // Clipboard (SDL's when a video system runs, else an in-process one for headless runs).
    static std::string ClipboardText();
    static void SetClipboardText(const std::string& utf8);
    // Starts or stops the platform's text input (on-screen keyboard, IME) for a focused field;
    // the rectangle (window coordinates, y down) is where the candidate window should appear.
    static void StartTextInput(const steplog::Rect& area);
    static void StopTextInput();
    static bool TextInputActive();
};

}  // namespace steplog

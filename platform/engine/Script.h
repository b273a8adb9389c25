#pragma once
// Scripted input for headless runs and tests, one command per line ('#' starts a comment).
// Coordinates are UI units from the window's top-left corner (y down).
//   tap X Y                 press and release at one point (one frame between)
//   down X Y | move X Y | up X Y
//   drag X1 Y1 X2 Y2 [N]    press, move in N frames (default 10), release
//   wheel X Y NOTCHES       positive scrolls up
//   key NAME [shift] [ctrl] Escape, Enter, Tab, Space, Backspace, Delete, Left, Right, Up, Down, Home,
//                           End, A, C, V, X, Z
//   text "UTF-8 TEXT"       typed text (\n and \" escapes)
//   drop "FILE"             a file dropped on the window
//   wait N                  N frames
//   tapobj PATH             tap the centre of the object at PATH below the UI root
//   taptext "TEXT" [N]      tap the middle of the N-th label (from 0, in the tree's order) reading
//                           exactly TEXT and shown: active, inside the window and the masks around
//                           it (a scroll view's rows out of view do not count)
//   screenshot FILE.png     save the current frame
//   quit
// Each command takes effect at the start of a frame; wait lets frames pass.

#include <string>
#include <vector>

namespace steplog {

class App;

class Script {
public:
    struct Command {
        std::string verb;
        std::vector<std::string> args;
        int line = 0;
    };

    // Parses a script text; bad lines are logged with their number and skipped.
    static Script Parse(const std::string& text);
    static Script Load(const std::string& path);

    bool Done() const { return next_ >= commands_.size() && pendingFrames_ == 0; }
    // Runs the commands due in this frame (the app calls it at the start of each frame).
    void Step(App& app);
    const std::vector<Command>& Commands() const { return commands_; }

private:
    std::vector<Command> commands_;
    size_t next_ = 0;
    int pendingFrames_ = 0;
    // Drag in progress.
    int dragFramesLeft_ = 0, dragFramesTotal_ = 0;
    float dragFrom_[2] = {0, 0}, dragTo_[2] = {0, 0};
    bool releaseNextFrame_ = false;
    float releaseAt_[2] = {0, 0};
};

}  // namespace steplog

/*
 * Loads the catalogue and the newest profile on a worker thread while the main thread draws a
 * placeholder. StartLoadingApp and WaitForAppLoading share one static Loading record, guarded by
 * its mutex: the worker sets `done` and signals, and the waiter joins it and clears `running`. The
 * caller is expected to build the real app only after the wait has returned true.
 */
#include "shell/AppStart.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "catalogue/Tracklist.h"
#include "platform/engine/UIObject.h"
#include "profile/Profile.h"
#include "profile/ProfileReadAhead.h"
#include "profile/Profiles.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "shell/TopBar.h"
#include "ui/Builders.h"

namespace steplog {
namespace {

struct Loading {
    std::mutex mutex;
    std::condition_variable ended;
    bool running = false;
    bool done = false;
    std::thread thread;

    // Destroying a std::thread that is still joinable ends the program, so an exit before a
    // successful wait has to join here.
    ~Loading() {
        if (thread.joinable()) thread.join();
    }
};

Loading& State() {
    static Loading loading;
    return loading;
}

}  // namespace

void StartLoadingApp(const std::filesystem::path& storageDir) {
    Loading& loading = State();
    std::lock_guard lock(loading.mutex);
    // `running` stays true after the worker is done, until WaitForAppLoading has collected it.
    // This keeps a new thread from being assigned over one not yet joined.
    if (loading.running) return;
    loading.running = true;
    loading.done = false;
    StartProfileReadAhead(storageDir);
    loading.thread = std::thread([&loading] {
        // Nothing else touches the catalogue or the profiles until this ends: the main thread
        // only draws the start frame meanwhile.
        Tracklist::Instance();
        std::vector<Profile*> list = Profiles::Instance().GetSortedList();
        // Only the first profile of the sorted list is loaded. With no profiles this step is
        // skipped and the load still counts as done.
        if (!list.empty() && !list.front()->isLoaded()) list.front()->LoadFromFiles();
        std::lock_guard done(loading.mutex);
        loading.done = true;
        loading.ended.notify_all();
    });
}

bool WaitForAppLoading(std::chrono::milliseconds timeout) {
    Loading& loading = State();
    std::unique_lock lock(loading.mutex);
    if (!loading.running) return true;
    // The predicate covers both a load that ended before the wait began and a spurious wake-up. A
    // timeout of zero simply polls.
    if (!loading.ended.wait_for(lock, timeout, [&] { return loading.done; })) return false;
    // Taken out under the lock, so loading.thread is empty again before a new start can use it.
    // The join is short, as the worker has already set `done`.
    std::thread ended = std::move(loading.thread);
    loading.running = false;
    lock.unlock();
    if (ended.joinable()) ended.join();
    return true;
}

UIObject& BuildStartFrame(UIObject& root, const std::string& profileName) {
    using namespace AppStyle;
    ObjGen frame = ObjGen(root)("Start frame", Pos::Full());
    ObjGen screen = frame("screen", 0, 0, Unset, kTopBarHeight, 0);
    screen.MakeImage().Color(kBackground);
    // Where the screens' lists start: under the filter block of the tracklist, quiet.
    screen("Opening", kMargin, kMargin, Unset, kGap + 3 * (kTouch + kGap), Unset, kTouch)
        .MakeLabel("normal.16")
        .MiddleCenter()
        .Color(kSecondaryOnDark)
        .Text(profileName.empty() ? AppText("Opening…") : AppText("Opening {0}…", profileName));
    TopBar::BuildLook(*frame.obj, profileName);
    return *frame.obj;
}

}  // namespace steplog

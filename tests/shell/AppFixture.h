#pragma once
// The whole app, headless, on a fresh data folder and a fixed clock, with the packaged sample
// catalogue: tests drive it through real input and look at its panels and at the profile files.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/engine/Harness.h"
#include "platform/engine/InputField.h"
#include "platform/engine/UIObject.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "shell/AppPanels.h"
#include "shell/PanelRoot.h"
#include "ui/PopupPanel.h"
#include "ui/PopupPanelStack.h"

namespace steplog::testing {

class AppDataDir {
public:
    AppDataDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("steplog-app-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~AppDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class AppTest : public ::testing::Test {
protected:
    AppTest() {
        SetResourcesDirectory(std::filesystem::path(STEPLOG_RESOURCES_DIR));
        SetDataDirectory(dir.path());
        DateTime::SetNow(DateTime{2026, 3, 12, 18, 40, 0});
        Restart();
    }
    ~AppTest() override {
        harness.reset();
        // The manager stays (unlinked by the next test's); its folder goes with `dir`.
        DateTime::SetNow(std::nullopt);
        SetDataDirectory(std::nullopt);
    }

    // A new profiles manager over the same folder (as a new run of the app sees it).
    static void NewProfilesManager(const std::filesystem::path& data) {
        Profiles::ReplaceInstance(std::make_unique<Profiles>(Tracklist::Instance(), data / "Profiles" / ""));
    }
    // Starts the app again on the same data folder.
    void Restart(AppStartOptions options = {}) {
        harness.reset();
        NewProfilesManager(dir.path());
        harness = std::make_unique<Harness>(414, 896);
        root = &BuildApp(harness->Root(), options);
        harness->Frames(2);
    }
    Harness& h() { return *harness; }
    UIObject* Find(std::string_view path) { return harness->Root().Find(path); }
    void TapPath(std::string_view path) {
        UIObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        harness->Tap(*o);
        harness->Frames(2);
    }
    void TypeInto(std::string_view fieldPath, const std::string& text) {
        TapPath(fieldPath);
        harness->Type(text);
        harness->Frames(1);
    }
    PopupPanel* Top() {
        auto* stack = PopupPanelStack::Instance();
        return stack ? stack->topPanel() : nullptr;
    }
    // Creates a profile through the first-run dialog.
    void CreateFirstProfile(const std::string& name) {
        harness->Type(name);
        harness->Key(Key::Enter);
        harness->Frames(3);
    }

    AppDataDir dir;
    std::unique_ptr<Harness> harness;
    PanelRoot* root = nullptr;
};

}  // namespace steplog::testing

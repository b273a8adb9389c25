/*
 * Runs a backup or a restore inside the test process and records how it went. SetUp replaces the
 * process-wide catalogue, clock and profiles, and TearDown resets the clock and the active
 * service. A test first activates a service, then makes a profile with CreateCurrent and calls
 * Run, which pumps the main-thread callbacks until the operation reports its end. A restore that
 * needs a choice gets its answer from the selector that SelectByName installs beforehand.
 */
#pragma once
// A data folder with the sample catalogue and a profiles manager over it, an active saved-games
// service, and the backup operation run to its end with its log lines kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/devices/savedgames/SavedGames.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/SavedGamesOperation.h"
#include "tests/savedgames/ServerFixtures.h"

namespace steplog::testing {

// In each line the flag is false for an error.
struct OperationRun {
    bool finished = false;
    bool succeeded = false;
    std::vector<std::pair<bool, std::string>> lines;

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& [ok, text] : lines) texts.push_back(text);
        return texts;
    }
    // Compares the whole text, unlike HasError, which looks for a part of it.
    bool Has(bool ok, const std::string& text) const {
        for (const auto& line : lines)
            if (line.first == ok && line.second == text) return true;
        return false;
    }
    // An error line that contains `fragment`.
    bool HasError(const std::string& fragment) const {
        for (const auto& [ok, text] : lines)
            if (!ok && text.find(fragment) != std::string::npos) return true;
        return false;
    }
};

// Lets a failed check print the log with `<< run`; error lines start with "! ".
inline std::ostream& operator<<(std::ostream& out, const OperationRun& run) {
    for (const auto& [ok, text] : run.lines) out << (ok ? "  " : "! ") << text << "\n";
    return out;
}

class BackupFixture : public ::testing::Test {
protected:
    std::filesystem::path dataDir;
    Tracklist* tracklist = nullptr;

    void SetUp() override {
        SetLogLevel(LogLevel::Info);
        dataDir = MakeTempDir("backup-data");
        // The profiles built below keep to this catalogue, so it has to be replaced before them.
        tracklist = &Tracklist::ReplaceInstance(Tracklist::LoadFile(STEPLOG_SAMPLE_CATALOGUE));
        DateTime::SetNow(DateTime{2026, 3, 5, 14, 7, 0});
        // The empty last component makes the path end in a separator.
        Profiles::ReplaceInstance(std::make_unique<Profiles>(*tracklist, dataDir / "Profiles" / ""));
    }
    void TearDown() override {
        // The service goes before the folder is removed, and the next test starts without one.
        SavedGamesService::SetActive(nullptr);
        DateTime::SetNow(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    Profiles& profiles() { return Profiles::Instance(); }

    Profile& CreateCurrent(const std::string& name) {
        Profile* profile = profiles().CreateNewProfile(name);
        EXPECT_NE(profile, nullptr);
        profiles().SwitchTo(*profile);
        return *profile;
    }

    // Every file of the profile folder with its bytes.
    std::map<std::string, std::string> ProfileFiles() const {
        std::map<std::string, std::string> files;
        for (const FileEntry& file : ListFiles(dataDir / "Profiles"))
            files[file.name] = ReadFile(file.path).value_or("");
        return files;
    }

    static OperationRun Run(bool upload) {
        OperationRun run;
        // Both callbacks write into the local `run`, so Run waits for the finish before it
        // returns. The handle is kept to ask for the result afterwards.
        auto operation = SavedGamesOperation::Start(
            upload, [&run] { run.finished = true; },
            [&run](bool ok, const std::string& text) { run.lines.emplace_back(ok, text); });
        EXPECT_TRUE(PumpUntil([&] { return run.finished; })) << "the operation did not finish\n" << run;
        run.succeeded = operation->succeeded();
        return run;
    }

    // The selection screen of a player who picks the backup named `name` (or closes the screen
    // when there is none).
    static void SelectByName(SavedGamesService& service, std::string name) {
        // The name is captured by value because the selector is called after this function has
        // returned.
        service.SetSelector([name](SavedGamesService&, const SelectSavedGameRequest&,
                                   std::vector<SavedGameMetadata> games, SelectCallback answer) {
            for (const auto& game : games)
                if (game.filename == name) return answer(SelectUIStatus::SavedGameSelected, game);
            answer(SelectUIStatus::UserClosedUI, {});
        });
    }
};

}  // namespace steplog::testing

#pragma once
// A data folder with the sample catalogue and a profiles manager over it, an active saved-games
// service, and the backup operation run to its end with its log lines kept.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "platform/devices/savedgames/SavedGameFiles.h"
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

namespace steplog::testing {

// Temporaries of uploads in a backup folder: the ones a killed upload of "Player" left (to be
// removed by the next backup of it) and ones that must stay (an upload still running here or on
// another device, another game's).
struct UploadLeftovers {
    std::vector<std::string> leftovers, kept;

    static UploadLeftovers Make() {
        // This installation's tag, as a new temporary name carries it.
        std::string sample = savedgames::TemporaryFileName("Player");
        std::string prefix = ".Player.json.zip.upload-";
        std::string tag = sample.substr(prefix.size(), 8);
        std::string other = tag == "00000000" ? "11111111" : "00000000";
        pid_t dead = ::fork();
        if (dead == 0) ::_exit(0);
        ::waitpid(dead, nullptr, 0);
        int64_t now = DateTime::Now().TotalSeconds();
        auto name = [&](const std::string& who, int64_t pid, int64_t made) {
            return fmt::format("{0}{1}-{2}-{3}-abcdef", prefix, who, pid, made);
        };
        UploadLeftovers u;
        u.leftovers = {name(tag, dead, now), name(tag, dead, now) + ".description.txt",
                       prefix + "0123456789ab", name(other, ::getpid(), now - 2 * 86400)};
        u.kept = {name(tag, ::getpid(), now), name(other, ::getpid(), now - 60),
                  ".Other.json.zip.upload-0123456789ab"};
        return u;
    }
};

}  // namespace steplog::testing

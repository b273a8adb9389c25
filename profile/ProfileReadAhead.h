#pragma once
// Reading ahead the profile the app is about to open: while the window, the catalogue and the
// screens are being made, a thread of its own reads the newest full file of the most recently
// saved profile and inflates it. The load that follows takes the text instead of reading the file
// again, but only when it asks for that very file and the file has not changed since (same size
// and time of writing); in any other case it reads the file as it always does, and reports any
// problem itself. What is read ahead is handed out once; the first load of the run takes it or
// drops it. The command line does not read ahead.

#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/JsonTape.h"

namespace steplog {

// Held by pointer: the tape points into the text, so the text never moves.
struct ProfileFileText {
    std::string bytes;    // the file as stored
    std::string text;     // inflated
    JsonTape tape;        // the text parsed as the profile's load parses it
    bool parsed = false;  // the tape holds the text, an object; false: the load parses it itself
};

// Starts reading ahead from the profiles folder `storageDir` (nothing when it holds no profile or
// is no folder of its own). A second call while the first runs does nothing.
void StartProfileReadAhead(const std::filesystem::path& storageDir);
// The name of the profile whose file a read ahead of `storageDir` reads (the most recently saved
// one); empty when there is none.
std::string NewestProfileName(const std::filesystem::path& storageDir);
// Waits until a read ahead that was started has ended; what it read stays to be taken.
void WaitForProfileReadAhead();
// The file's text when it was read ahead and is unchanged (waits while it is still being read);
// none otherwise. Either way, what was read ahead is released.
std::unique_ptr<ProfileFileText> TakeProfileReadAhead(const std::filesystem::path& file);

}  // namespace steplog

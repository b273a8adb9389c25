/*
 * Installs a log sink that passes each message to SDL at the matching priority.
 */
#include "platform/engine/PlatformLog.h"

#include <SDL.h>

#include <string>

#include "platform/base/Log.h"

namespace steplog {

void InstallPlatformLog() {
    SetLogSink([](LogLevel level, std::string_view message) {
        // A string_view need not end in a null byte, which %s relies on.
        std::string text(message);
        switch (level) {
            case LogLevel::Info:
                // The fixed format keeps percent signs in a message literal.
                SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "%s", text.c_str());
                break;
            case LogLevel::Warning:
                SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", text.c_str());
                break;
            case LogLevel::Error:
                SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", text.c_str());
                break;
        }
    });
}

}  // namespace steplog

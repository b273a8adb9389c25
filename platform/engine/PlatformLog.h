#pragma once
// Routes the app's log (platform/base Log) to the platform log: SDL's log, which is stderr on the
// desktop and the system log on Android.

namespace steplog {

void InstallPlatformLog();

}  // namespace steplog

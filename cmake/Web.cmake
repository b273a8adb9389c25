# The browser build, with Emscripten (scripts/build-web.sh): only the app, on libraries built as
# WebAssembly by scripts/build-web-deps.sh. What a browser lacks is left out at configure time:
# fontconfig (the bundled faces only), libcurl (WebDAV through the browser's XMLHttpRequest),
# V4L2 (no camera device), ICU (utf8proc's case tables). The tests, benchmarks, tools and the command line are the desktop's.
set(STEPLOG_WEB ON)
set(STEPLOG_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(STEPLOG_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(STEPLOG_FUZZ OFF CACHE BOOL "" FORCE)
set(STEPLOG_UNICODE_CASE utf8proc CACHE STRING "" FORCE)
# The resources of a desktop build (its generated pictures), packaged with the page.
set(STEPLOG_WEB_RESOURCES "" CACHE PATH "The resources folder of a desktop build")
# The app's worker threads (banner decoding, the picture scaler, thumbnails) are Web Workers on
# shared memory; exceptions as on the desktop.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)
# What Emscripten's C++ library lacks: <coroutine> (it has <experimental/coroutine>) and the
# floating-point std::from_chars and std::to_chars.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/platform/base/web/include)
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/platform/base/web/FloatFromChars.h")
# The experimental coroutine header's own deprecation warning.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The libraries of scripts/build-web-deps.sh, also for those linked by name.
foreach(prefix ${CMAKE_PREFIX_PATH})
  link_directories(${prefix}/lib ${prefix}/lib/opencv4/3rdparty)
endforeach()

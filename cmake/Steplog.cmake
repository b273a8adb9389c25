# Shared build settings and one-line helpers.

# A subsystem's folder; one that is missing (or has no CMakeLists.txt) stops the configuration, so
# that a lost folder never builds a product without it.
function(steplog_add_subsystem dir)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    message(FATAL_ERROR "The folder ${dir} (${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt) is missing")
  endif()
  add_subdirectory(${dir})
endfunction()

add_library(steplog_warnings INTERFACE)
target_compile_options(steplog_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(STEPLOG_WEB)
  # clang (the browser build's compiler) warns of overrides beside overloads of the same name,
  # which the app's panels have on purpose; g++ gives no such warning.
  target_compile_options(steplog_warnings INTERFACE -Wno-overloaded-virtual)
endif()
if(STEPLOG_WERROR)
  target_compile_options(steplog_warnings INTERFACE -Werror)
endif()

if(STEPLOG_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The shared test corpora stand beside the checkout (../shared/testdata). A clone made elsewhere
# from a local checkout (a CI clone in a temporary folder) finds them beside the checkout it was
# cloned from.
set(STEPLOG_SHARED_TESTDATA "${PROJECT_SOURCE_DIR}/../shared/testdata")
if(NOT IS_DIRECTORY "${STEPLOG_SHARED_TESTDATA}")
  find_package(Git QUIET)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" config --get remote.origin.url
                    OUTPUT_VARIABLE steplog_origin OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REGEX REPLACE "^file://" "" steplog_origin "${steplog_origin}")
    if(steplog_origin AND IS_ABSOLUTE "${steplog_origin}" AND IS_DIRECTORY "${steplog_origin}/../shared/testdata")
      set(STEPLOG_SHARED_TESTDATA "${steplog_origin}/../shared/testdata")
    endif()
  endif()
endif()

# steplog_add_test(NAME SOURCES... LIBS lib...) : one GoogleTest executable registered with CTest.
function(steplog_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} steplog_warnings GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    STEPLOG_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    STEPLOG_SHARED_TESTDATA_DIR="${STEPLOG_SHARED_TESTDATA}"
    STEPLOG_RESOURCES_DIR="${STEPLOG_RESOURCES_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "STEPLOG_RESOURCES=${STEPLOG_RESOURCES_DIR}")
endfunction()

# Sources of a folder, found by glob so each subsystem owns its file list.
function(steplog_glob_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# Installs the build under a scratch prefix and runs the installed steplog-cli from an empty folder
# with no resources in its environment: it must read the prefix's share/steplog.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
set(expected bin/steplog-cli share/steplog/Tracklist.json share/steplog/neuralNetwork.json
             share/man/man1/steplog-cli.1.gz)
if(WITH_APP)
  list(APPEND expected bin/steplog share/applications/org.steplog.Steplog.desktop
       share/metainfo/org.steplog.Steplog.metainfo.xml share/icons/hicolor/16x16/apps/org.steplog.Steplog.png
       share/icons/hicolor/512x512/apps/org.steplog.Steplog.png share/man/man1/steplog.1.gz
       share/steplog/Fonts/DejaVuSans.ttf share/steplog/Fonts/DejaVuSans-Bold.ttf
       share/steplog/screenshots/tracklist.png share/bash-completion/completions/steplog-cli)
endif()
foreach(f ${expected})
  if(NOT EXISTS ${STAGE}/prefix/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(MAKE_DIRECTORY ${STAGE}/run ${STAGE}/home)
execute_process(COMMAND env -i HOME=${STAGE}/home PATH=/usr/bin:/bin ${STAGE}/prefix/bin/steplog-cli catalogue check
                WORKING_DIRECTORY ${STAGE}/run RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installed steplog-cli catalogue check failed (${rc}): ${err}")
endif()
if(NOT out MATCHES "catalogue: ${STAGE}/prefix/share/steplog/Tracklist.json")
  message(FATAL_ERROR "the installed copy did not read its own catalogue:\n${out}")
endif()
file(REMOVE_RECURSE ${STAGE})
message(STATUS "installed copy reads ${STAGE}/prefix/share/steplog")

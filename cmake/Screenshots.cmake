# Makes the AppStream screenshots with the app's headless harness, from a new data folder:
#   -DAPP=steplog -DSCRIPT=screenshots.txt -DOUTPUT_DIR=DIR
set(ENV{SDL_VIDEODRIVER} dummy)  # no display needed: the harness renders in memory
file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR}/data)
execute_process(COMMAND ${APP} --headless --data-dir ${OUTPUT_DIR}/data --script ${SCRIPT}
                WORKING_DIRECTORY ${OUTPUT_DIR} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
file(REMOVE_RECURSE ${OUTPUT_DIR}/data)
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUTPUT_DIR}/tracklist.png OR NOT EXISTS ${OUTPUT_DIR}/result.png)
  message(FATAL_ERROR "the headless app made no screenshots (${rc}): ${err}")
endif()

# Writes what steplog-cli says of itself into the files the package ships (run by the build):
#   -DMODE=man        the manual page: TEMPLATE with the program's command list in its COMMANDS
#                     section (and the version)
#   -DMODE=completion the bash completion script
# with -DCLI=steplog-cli -DOUTPUT=FILE (and -DTEMPLATE= -DVERSION= for the manual page).
if(MODE STREQUAL "man")
  execute_process(COMMAND ${CLI} __reference man OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CLI} __reference man failed: ${rc}")
  endif()
  file(READ ${TEMPLATE} page)
  string(REPLACE "@STEPLOG_CLI_COMMANDS@" "${text}" page "${page}")
  string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
  set(text "${page}")
else()
  execute_process(COMMAND ${CLI} completion bash OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CLI} completion bash failed: ${rc}")
  endif()
endif()
file(WRITE ${OUTPUT}.new "${text}")
file(RENAME ${OUTPUT}.new ${OUTPUT})

# Screens reach the app through screens/AppNavigation.h; none of them includes a header of the
# shell, which sits above them. Fails naming every file that does.
file(GLOB_RECURSE sources "${SOURCE_DIR}/screens/*.h" "${SOURCE_DIR}/screens/*.cpp")
set(offenders "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+[\"<]shell/")
  if(includes)
    list(APPEND offenders "${source}: ${includes}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "screens include headers of the shell:\n  ${text}")
endif()

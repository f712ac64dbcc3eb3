# Precompiled headers: the large headers that many files parse (GoogleTest's in
# the tests, Qt's in the view) are parsed once per build. They are for
# developers' and CI's builds; a plain build compiles each file on its own, as a
# packager expects.
#
# ccache caches no file that uses a precompiled header unless its sloppiness
# takes pch_defines and time_macros; a build with a ccache that does not goes
# without them rather than lose its cache.
if(NOT SNMPCFG_DEVELOPER_MODE)
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
elseif(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} --get-config sloppiness
    OUTPUT_VARIABLE sloppiness ERROR_QUIET)
  if(NOT (sloppiness MATCHES "pch_defines" AND sloppiness MATCHES "time_macros"))
    message(STATUS "No precompiled headers: ccache's sloppiness lacks pch_defines or time_macros")
    set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
  endif()
endif()

# The defaults of the command-line programs as src/fleet/defaults.h holds them,
# so that their manual pages say what the programs do. Each must stand there
# once, as a plain number ("inline constexpr int kDefaultJobs = 64;"); any
# other form stops the configure rather than leave a page with no value.

function(snmpcfg_fleet_default header constant result)
  # file(STRINGS) gives each line's ";" as "\;", so that a line is one list element.
  file(STRINGS "${header}" lines REGEX "[ \t]${constant}[ \t]")
  if(NOT lines MATCHES "^inline constexpr (int|double) ${constant} = ([0-9]+(\\.[0-9]+)?)\\\\;$")
    string(REPLACE "\\;" ";" shown "${lines}")
    message(FATAL_ERROR "${header} gives ${constant} not once as a plain number: \"${shown}\"")
  endif()
  set(${result} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# Sets SNMPCFG_DEFAULT_TIMEOUT, SNMPCFG_DEFAULT_RETRIES and SNMPCFG_DEFAULT_JOBS.
macro(snmpcfg_fleet_defaults header)
  snmpcfg_fleet_default("${header}" kDefaultTimeoutSeconds SNMPCFG_DEFAULT_TIMEOUT)
  snmpcfg_fleet_default("${header}" kDefaultRetries SNMPCFG_DEFAULT_RETRIES)
  snmpcfg_fleet_default("${header}" kDefaultJobs SNMPCFG_DEFAULT_JOBS)
endmacro()

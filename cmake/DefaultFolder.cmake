# The default settings folder as the sources and the manual pages take it.

# The folder ending with "/", since the programs put it directly in front of a
# file name; a text that cannot stand in a C++ string, a manual page or a CMake
# list, or an empty one, stops the configure.
function(snmpcfg_checked_folder folder result)
  if(folder STREQUAL "")
    message(FATAL_ERROR "SNMPCFG_DEFAULT_FOLDER is empty")
  endif()
  if(folder MATCHES "[\";\\\\\n\r\t]")
    message(FATAL_ERROR "SNMPCFG_DEFAULT_FOLDER holds a quote, a semicolon, a backslash or a control character: ${folder}")
  endif()
  if(NOT folder MATCHES "/$")
    string(APPEND folder "/")
  endif()
  set(${result} "${folder}" PARENT_SCOPE)
endfunction()

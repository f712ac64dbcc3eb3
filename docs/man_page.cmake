# Makes an installed manual page from its source: fills in the default
# settings folder that the programs were built with and the defaults of the
# command-line programs from their header, and compresses the page with
# gzip -9n (no name or time stamp, so that a rebuild gives the same bytes).
#
#   cmake -DSOURCE=page.1.in -DOUTPUT=page.1.gz -DFOLDER=../../Conf/Quelm/
#         -DDEFAULTS=src/fleet/defaults.h -P man_page.cmake
foreach(required SOURCE OUTPUT FOLDER DEFAULTS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "man_page.cmake needs -D${required}=...")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/FleetDefaults.cmake)
snmpcfg_fleet_defaults("${DEFAULTS}")

# A path as roff prints it: "-" as the hyphen-minus that a shell takes, and
# "\&" first so that a leading "." or "'" is no request.
function(roff_path path result)
  string(REPLACE "-" "\\-" path "${path}")
  set(${result} "\\&${path}" PARENT_SCOPE)
endfunction()

roff_path("${FOLDER}" folder)
if(IS_ABSOLUTE "${FOLDER}")
  set(SNMPCFG_MAN_FOLDER "Chosen when the program was built:\n.IR ${folder} .")
  set(SNMPCFG_MAN_FOLDER_OPTION ".IR ${folder} .")
else()
  # Where an installed /usr/bin/snmpcfg looks, as written and as resolved.
  set(installed "/usr/bin/${FOLDER}")
  cmake_path(NORMAL_PATH installed OUTPUT_VARIABLE resolved)
  roff_path("${installed}" installed_text)
  set(SNMPCFG_MAN_FOLDER
    "Chosen when the program was built: the program's own folder followed by\n.BR ${folder} .\n")
  set(example ".I /usr/bin/snmpcfg\nthe folder is\n.IR ${installed_text}")
  if(resolved STREQUAL installed)
    string(APPEND SNMPCFG_MAN_FOLDER "For an installed\n${example} .")
  else()
    roff_path("${resolved}" resolved_text)
    string(APPEND SNMPCFG_MAN_FOLDER
      "The text is not resolved: for an installed\n${example} ,\nwhich is\n.IR ${resolved_text} .")
  endif()
  set(SNMPCFG_MAN_FOLDER_OPTION "the program's own folder followed by\n.BR ${folder} .")
endif()

string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
configure_file("${SOURCE}" "${page}" @ONLY)
execute_process(COMMAND gzip -9n --force "${page}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip ${page} failed: ${failed}")
endif()

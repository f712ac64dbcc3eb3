# Installs the files of this folder under CMAKE_INSTALL_PREFIX, as it stands
# when they are installed, with DESTDIR in front as file(INSTALL) puts it:
#
#   <prefix>/share/bash-completion/completions/snmpcfg-check, and snmpcfg-set
#     linked to it, where bash-completion loads them when a program is first
#     completed;
#   <prefix>/lib/nagios/plugins/check_snmpcfg -> ../../../bin/snmpcfg-check,
#     the name and folder that the command definitions of monitoring engines use;
#   <prefix>/lib/systemd/system/snmpcfg-check.service and .timer;
#   <etc>/default/snmpcfg-check, where <etc> is /etc for the prefix /usr (as
#     for a package) and <prefix>/etc for any other.
#
# Needs SNMPCFG_DIST (this folder), SNMPCFG_MADE (a folder of the build to
# make files in), SNMPCFG_DEFAULT_FOLDER (the programs'
# default settings folder), SNMPCFG_BINDIR and SNMPCFG_DATADIR (relative).

set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
  set(etc "/etc")
else()
  set(etc "${prefix}/etc")
endif()
set(SNMPCFG_BIN "${prefix}/${SNMPCFG_BINDIR}")
set(SNMPCFG_ETC "${etc}")
# The folder as the programs find it: a relative one lies beside them.
if(IS_ABSOLUTE "${SNMPCFG_DEFAULT_FOLDER}")
  set(SNMPCFG_FOLDER "${SNMPCFG_DEFAULT_FOLDER}")
else()
  set(SNMPCFG_FOLDER "${SNMPCFG_BIN}/${SNMPCFG_DEFAULT_FOLDER}")
  cmake_path(NORMAL_PATH SNMPCFG_FOLDER)
endif()

# Made in a folder of this install's own, so that two installs at once (a
# package and a tree) do not share one.
string(RANDOM LENGTH 12 made)
set(made "${SNMPCFG_MADE}/made-${made}")
configure_file("${SNMPCFG_DIST}/snmpcfg-check.service.in" "${made}/snmpcfg-check.service" @ONLY)
configure_file("${SNMPCFG_DIST}/snmpcfg-check.default.in" "${made}/default/snmpcfg-check" @ONLY)

set(readable PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(completions "${prefix}/${SNMPCFG_DATADIR}/bash-completion/completions")
file(INSTALL "${SNMPCFG_DIST}/snmpcfg-check.bash" DESTINATION "${completions}" RENAME snmpcfg-check
     ${readable})
file(INSTALL "${made}/snmpcfg-check.service" "${SNMPCFG_DIST}/snmpcfg-check.timer"
     DESTINATION "${prefix}/lib/systemd/system" ${readable})
file(INSTALL "${made}/default/snmpcfg-check" DESTINATION "${etc}/default" ${readable})
file(REMOVE_RECURSE "${made}")

# Relative links, as Debian's policy asks within one top-level folder.
function(snmpcfg_link target name)
  get_filename_component(folder "$ENV{DESTDIR}${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  message(STATUS "Installing: $ENV{DESTDIR}${name} -> ${target}")
  file(CREATE_LINK "${target}" "$ENV{DESTDIR}${name}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${name}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
snmpcfg_link(snmpcfg-check "${completions}/snmpcfg-set")
file(RELATIVE_PATH to_program "${prefix}/lib/nagios/plugins" "${SNMPCFG_BIN}/snmpcfg-check")
snmpcfg_link("${to_program}" "${prefix}/lib/nagios/plugins/check_snmpcfg")

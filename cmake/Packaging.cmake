# The Debian package: `cpack -G DEB` in the build folder, or the `package` target.
# It holds what `cmake --install` puts under /usr: the three programs, their
# manual pages, and the copyright and changelog in /usr/share/doc/snmpcfg;
# and what dist/ adds: the bash completion, the link for monitoring engines,
# the systemd timer and its settings in /etc/default, a conffile.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "A dialog that edits the SNMP access settings (protocol version, port,
communities, SNMPv3 user-based security) of one network device and writes
them to the device's settings file for a device-management application,
snmpcfg-check, which asks each device's agent with its saved settings, and
snmpcfg-set, which changes many devices' settings under the dialog's rules.")
set(SNMPCFG_PACKAGE_MAINTAINER "snmpcfg developers <snmpcfg@example.org>"
  CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT "${SNMPCFG_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
# Control files and folders with the modes that Debian's policy asks,
# whatever the umask of the build (the installed files get theirs from the
# install rules).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageFolders.cmake)
# The files under /etc are the administrator's: an upgrade keeps their changes.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/conffiles CONTENT "/etc/default/snmpcfg-check\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries that the program links, with the versions its symbols need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialog's font; without it the plain DejaVu Sans is used.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-extra)

# Qt loads its X11 platform plugin at run time, out of sight of dpkg-shlibdeps,
# and without it no window opens. Name its package unless it is one that the
# program links anyway (on Debian 12 the plugin comes with Qt Gui).
find_package(Qt6 REQUIRED COMPONENTS Gui)
function(snmpcfg_owning_package pattern result)
  execute_process(COMMAND dpkg-query --search ${pattern}
    OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  # "libqt6gui6:amd64: /usr/lib/..." names the package before the first ":".
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  if(failed)
    set(owner "")
  endif()
  set(${result} "${owner}" PARENT_SCOPE)
endfunction()
get_target_property(snmpcfg_qt_gui Qt6::Gui LOCATION)
snmpcfg_owning_package("${snmpcfg_qt_gui}" snmpcfg_gui_package)
snmpcfg_owning_package("*/qt6/plugins/platforms/libqxcb.so" snmpcfg_plugin_package)
if(NOT snmpcfg_plugin_package)
  message(WARNING "No installed package holds Qt's X11 platform plugin: the Debian package will not name it")
elseif(NOT snmpcfg_plugin_package STREQUAL snmpcfg_gui_package)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${snmpcfg_plugin_package} (>= ${Qt6_VERSION_MAJOR}.${Qt6_VERSION_MINOR})")
endif()

include(CPack)

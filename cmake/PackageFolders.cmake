# Run by cpack on the staged files before it packs them (CPACK_PRE_BUILD_SCRIPTS).
# cpack makes the folders with mkdir, so the umask of whoever builds takes bits
# off (a umask of 027 gives 0750) or leaves them on (002 gives 0775); Debian's
# policy wants every folder 0755.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS folders)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

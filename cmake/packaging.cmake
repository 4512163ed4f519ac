# The release files, made by CPack from what `cmake --install` puts in
# place: a ZIP of each Windows build, two Debian packages of the Linux one. Every
# name and version field takes the version text the programs show.
set(CPACK_PACKAGE_NAME volarik)
set(CPACK_PACKAGE_VENDOR "the Volarik developers")
set(CPACK_PACKAGE_VERSION "${VOLARIK_VERSION_TEXT}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VOLARIK_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "every drive with its total, used and free space")
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME "volarik-${VOLARIK_VERSION_TEXT}-win64")
  else()
    set(CPACK_PACKAGE_FILE_NAME "volarik-${VOLARIK_VERSION_TEXT}-win32")
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  # Two packages: the console report alone (for servers: nothing of Qt), and
  # the window, which depends on the report of its own version.
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL report window)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOLARIK_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_REPORT_PACKAGE_NAME volarik-report)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME volarik)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "volarik-report (= ${VOLARIK_VERSION_TEXT})")
  # The first line is the summary. No semicolons: CMake would take them for
  # list separators.
  set(CPACK_COMPONENT_REPORT_DESCRIPTION
      "drive space of every mounted file system, in a terminal\n"
      "volarik-report prints a table of every mounted file system that holds\n"
      "storage (local and network ones, FUSE file systems with blocks): its\n"
      "label, type and mount point, its total, used and free space, a sum row\n"
      "and a bar of how much of all of them is used, or the same as JSON. A\n"
      "mount that does not answer costs it at most two seconds.")
  set(CPACK_COMPONENT_WINDOW_DESCRIPTION
      "every drive with its total, used and free space, in a window\n"
      "Volarik shows in one small window every mounted file system a user cares\n"
      "about with its label, type and mount point, its total, used and free\n"
      "space, a sum row and a red and green bar of how much of all of them is\n"
      "used. The list follows the system's mounts by itself, and a mount that\n"
      "does not answer never freezes the window. German by default, English\n"
      "on request.")
  foreach(component REPORT WINDOW)
    string(REPLACE ";" "" CPACK_COMPONENT_${component}_DESCRIPTION
                   "${CPACK_COMPONENT_${component}_DESCRIPTION}")
  endforeach()
  # The dependencies are what the binaries link, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)

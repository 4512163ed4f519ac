# The release files, made by CPack from what `cmake --install` puts in
# place: a ZIP of each Windows build, a Debian package of the Linux one. Every
# name and version field takes the version text the programs show.
set(CPACK_PACKAGE_NAME volarik)
set(CPACK_PACKAGE_VENDOR "the Volarik developers")
set(CPACK_PACKAGE_VERSION "${VOLARIK_VERSION_TEXT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "every drive with its total, used and free space")
set(CPACK_PACKAGE_HOMEPAGE_URL "http://www.volarik.example.org")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME "volarik-${VOLARIK_VERSION_TEXT}-win64")
  else()
    set(CPACK_PACKAGE_FILE_NAME "volarik-${VOLARIK_VERSION_TEXT}-win32")
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Volarik developers <developers@volarik.example.org>")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Below the summary line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Volarik shows in one small window every mounted file system a user cares\n"
      "about (local and network ones, FUSE file systems that hold storage) with\n"
      "its label, type and mount point, its total, used and free space, a sum\n"
      "row and a red and green bar of how much of all of them is used. A mount\n"
      "that does not answer costs a scan at most two seconds. The console\n"
      "command volarik-report prints the same table, or JSON.")
  string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
  # The dependencies are what the binaries link, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)

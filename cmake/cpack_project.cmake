# Read by CPack as it runs: each Debian package's summary is the first line
# of its own description, not the project's one line.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()

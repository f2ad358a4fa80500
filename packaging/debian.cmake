# The Debian package: `cpack -G DEB` in the build folder. The installed
# files are what `cmake --install` puts in place; dpkg-shlibdeps works out
# the library dependencies (Qt, the C++ runtime) from the executables.
if(WIN32)
  return()
endif()

set(CPACK_PACKAGE_NAME "kt9-assistant")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Backup, restore and firmware update of the KT-9 pedal")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "KT-9 Assistant backs up the system settings and the 99 patches of a KT-9 guitar-controller pedal "
    "into a file, restores them, compares backups, and updates the pedal's firmware through its "
    "bootloader. It comes as a window program (kt9-assistant) and a command-line tool (kt9).")
set(CPACK_PACKAGE_CONTACT "KT-9 Assistant developers <kt9-assistant@localhost>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop entry and the file type are registered by the triggers of
# these; the program works without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
include(CPack)

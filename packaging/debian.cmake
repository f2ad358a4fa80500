# The Debian package: `cpack -G DEB` in the build folder. The installed
# files are what `cmake --install` puts in place; dpkg-shlibdeps works out
# the library dependencies (Qt, the C++ runtime) from the executables.
if(WIN32)
  return()
endif()

set(CPACK_PACKAGE_NAME "kt9-assistant")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Backup, restore and firmware update of the KT-9 pedal")
# The lines of the long description stay within 80 columns, as Debian's tools
# show them unwrapped.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "KT-9 Assistant backs up the system settings and the 99 patches of a KT-9\n"
    "guitar-controller pedal into a file, restores them, compares backups, and\n"
    "updates the pedal's firmware through its bootloader. It comes as a window\n"
    "program (kt9-assistant) and a command-line tool (kt9).")
# The project's own address; the reserved .example domain never belongs to
# anyone else.
set(CPACK_PACKAGE_CONTACT "KT-9 Assistant developers <developers@kt9-assistant.example>")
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

# Debian's documentation of the package: the copyright file, and the changelog
# of a native package (its version has no Debian revision), compressed as
# Debian wants it: gzip -9n, no name or time stamp inside.
set(kt9_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(kt9_changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${kt9_changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog ${kt9_changelog}
  COMMAND ${GZIP} -9nf ${kt9_changelog}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog
  VERBATIM)
add_custom_target(kt9-changelog ALL DEPENDS ${kt9_changelog}.gz)
install(FILES ${kt9_changelog}.gz packaging/debian/copyright DESTINATION ${kt9_doc_dir})
include(CPack)

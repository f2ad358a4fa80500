# The Windows delivery: the programs with the DLLs they load, the Qt plugins
# and the bundled firmware files in one folder (`cmake --install <build>
# --prefix <folder> --strip`), and an NSIS installer of that folder (`cpack`).
# The same files are copied beside the programs in the build folder, so the
# build runs under Wine as it is.
if(NOT WIN32)
  return()
endif()

# The firmware files the Update Firmware page offers lie beside the program.
# They are made on the build machine (kt9-mkhex), so the cross build is given them.
set(KT9_FIRMWARE_FILES "" CACHE FILEPATH "Firmware files (*.hex) to deliver beside the program")

# The mingw runtime the C++ programs and Qt's DLLs load.
set(kt9_runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "The mingw runtime ${dll} was not found beside ${CMAKE_CXX_COMPILER}")
  endif()
  list(APPEND kt9_runtime_dlls "${found}")
endforeach()

set(kt9_bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(kt9_copy_commands)
foreach(file ${kt9_runtime_dlls} ${KT9_FIRMWARE_FILES})
  list(APPEND kt9_copy_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${kt9_bin}/)
endforeach()

install(TARGETS kt9 RUNTIME DESTINATION .)
install(FILES ${kt9_runtime_dlls} ${KT9_FIRMWARE_FILES} DESTINATION .)

if(TARGET kt9-assistant)
  set_target_properties(kt9-assistant PROPERTIES WIN32_EXECUTABLE ON)
  install(TARGETS kt9-assistant RUNTIME DESTINATION .)

  # Qt finds its plugins in folders named after their kind beside the program.
  set(kt9_qt_dlls $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
  set(kt9_qt_plugins
    platforms:$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
    styles:$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>
    imageformats:$<TARGET_FILE:Qt6::QICOPlugin>)
  install(FILES ${kt9_qt_dlls} DESTINATION .)
  foreach(entry ${kt9_qt_plugins})
    string(REGEX MATCH "^[a-z]+" kind "${entry}")
    string(REGEX REPLACE "^[a-z]+:" "" file "${entry}")
    install(FILES ${file} DESTINATION ${kind})
    list(APPEND kt9_copy_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${kt9_bin}/${kind}
                                  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${kt9_bin}/${kind}/)
  endforeach()
  foreach(file ${kt9_qt_dlls})
    list(APPEND kt9_copy_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${kt9_bin}/)
  endforeach()
endif()

add_custom_target(kt9-windows-runtime ALL ${kt9_copy_commands} VERBATIM)

# The programs' icon: the menu entry's picture at the sizes Windows shows
# (16 and 32 in lists, 48 in Explorer's tiles, 256 in its large views; that
# one stored as PNG, as Windows reads it since Vista), as an icon resource in
# each .exe and as the installer's icon.
find_program(RSVG_CONVERT rsvg-convert)
find_program(ICOTOOL icotool)
if(NOT RSVG_CONVERT OR NOT ICOTOOL)
  message(FATAL_ERROR "The programs' icon is made with rsvg-convert and icotool (Debian: librsvg2-bin, icoutils)")
endif()
set(kt9_icon_source ${CMAKE_CURRENT_SOURCE_DIR}/data/kt9-assistant.svg)
set(kt9_icon ${CMAKE_CURRENT_BINARY_DIR}/packaging/kt9-assistant.ico)
set(kt9_icon_commands)
set(kt9_icon_pictures)
foreach(side 16 32 48 256)
  set(picture ${CMAKE_CURRENT_BINARY_DIR}/packaging/icon-${side}.png)
  list(APPEND kt9_icon_commands COMMAND ${RSVG_CONVERT} --width ${side} --height ${side}
                                        --output ${picture} ${kt9_icon_source})
  if(side EQUAL 256)
    list(APPEND kt9_icon_pictures --raw=${picture})
  else()
    list(APPEND kt9_icon_pictures ${picture})
  endif()
endforeach()
add_custom_command(
  OUTPUT ${kt9_icon}
  ${kt9_icon_commands}
  COMMAND ${ICOTOOL} --create --output=${kt9_icon} ${kt9_icon_pictures}
  DEPENDS ${kt9_icon_source}
  COMMENT "Making the programs' icon"
  VERBATIM)
add_custom_target(kt9-icon DEPENDS ${kt9_icon})
set(kt9_icon_script ${CMAKE_CURRENT_BINARY_DIR}/packaging/program-icon.rc)
configure_file(packaging/windows/program-icon.rc.in ${kt9_icon_script} @ONLY)
set(kt9_programs kt9)
if(TARGET kt9-assistant)
  list(APPEND kt9_programs kt9-assistant)
endif()
foreach(program ${kt9_programs})
  target_sources(${program} PRIVATE ${kt9_icon_script})
  add_dependencies(${program} kt9-icon)
endforeach()
# windres reads the icon file named in the script: a new icon rebuilds it.
set_source_files_properties(${kt9_icon_script} TARGET_DIRECTORY ${kt9_programs} PROPERTIES OBJECT_DEPENDS ${kt9_icon})

# `--strip` strips the programs; the DLLs are stripped here, as copies.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE dlls \"\${CMAKE_INSTALL_PREFIX}/*.dll\")
    foreach(dll \${dlls})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# The installer: Start-menu entry, uninstaller, *.kt9 files opening the program.
set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME "KT-9 Assistant")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Backup, restore and firmware update of the KT-9 pedal")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "KT-9 Assistant")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "KT-9 Assistant")
set(CPACK_PACKAGE_FILE_NAME "kt9-assistant-${PROJECT_VERSION}-windows-x64")
set(CPACK_PACKAGE_EXECUTABLES "kt9-assistant;KT-9 Assistant")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)  # the programs lie at the top, beside their DLLs
if(NOT CPACK_PACKAGE_VENDOR)
  set(CPACK_PACKAGE_VENDOR "KT-9 Assistant")  # names the installer's registry key
endif()
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
set(CPACK_STRIP_FILES ON)
# A 64-bit installer for the 64-bit programs: it runs where they run (a Wine
# without its 32-bit half included) and installs into the 64-bit program folder.
set(CPACK_NSIS_DEFINES "  Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "KT-9 Assistant ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "KT-9 Assistant")
set(CPACK_NSIS_INSTALLED_ICON_NAME "kt9-assistant.exe")
set(CPACK_NSIS_MUI_ICON ${kt9_icon})
set(CPACK_NSIS_MUI_UNIICON ${kt9_icon})
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# CPack writes these into its configuration as they are: a quote or a
# backslash that NSIS is to see is escaped for that CMake file.
# Opening a *.kt9 file starts the program with the file ready to restore.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  WriteRegStr HKCR '.kt9' '' 'KT9Assistant.Backup'
  WriteRegStr HKCR 'KT9Assistant.Backup' '' 'KT-9 Backup file'
  WriteRegStr HKCR 'KT9Assistant.Backup\\shell\\open\\command' '' '\"$INSTDIR\\kt9-assistant.exe\" \"%1\"'
  WriteRegStr HKCR 'KT9Assistant.Backup\\DefaultIcon' '' '$INSTDIR\\kt9-assistant.exe,0'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
]=])
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  ReadRegStr $0 HKCR '.kt9' ''
  StrCmp $0 'KT9Assistant.Backup' 0 +2
    DeleteRegKey HKCR '.kt9'
  DeleteRegKey HKCR 'KT9Assistant.Backup'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
]=])
include(CPack)

# The core's layers, each a library that links only the layers below it:
#   common      the toolkit-free operation interface, typed outcome, paths
#   link        ports, port list, the byte stream, the raw trace
#   protocol    frame codecs, reply parser, device requests, memory map,
#               bootloader frames and requests, pedal mode probe, trace decoding
#   records     layouts, field table and walks, conversion, patch selection,
#               the backup contents
#   backup      backup file writer and reader, checks, names, file storage,
#               safety store
#   firmware    HEX reader and image, target description, flash layout
#   operations  backup, restore, verify, update and their shared steps
# A header of a layer above is found on the include path all the same, so
# the configure step reads every file of a layer and stops at an include of
# a layer it may not use.
set(KT9_LAYERS common link protocol records backup firmware operations app cli sim)

function(kt9_check_layer layer)
  set(allowed ${layer} ${ARGN})
  file(GLOB files "${PROJECT_SOURCE_DIR}/${layer}/*.h" "${PROJECT_SOURCE_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" used "${line}")
      if(used IN_LIST KT9_LAYERS AND NOT used IN_LIST allowed)
        file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${file}")
        message(FATAL_ERROR "${name} includes ${used}/, a layer above ${layer}/ (${layer} may use: ${ARGN})")
      endif()
    endforeach()
  endforeach()
endfunction()

# Cross-building for 64-bit Windows with Debian's mingw-w64 compilers. The
# -posix variants are the ones with std::thread, and the ones the Windows Qt
# was built with: mixing the two runtimes breaks at load time.
#
# KT9_QT_WINDOWS names the unpacked Windows Qt; it joins the find root, since
# with the ONLY find modes CMake looks for packages under the roots alone.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KT9_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${KT9_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KT9_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KT9_MINGW_TRIPLET}-windres)

set(KT9_QT_WINDOWS "" CACHE PATH "The unpacked Qt for Windows (empty: no window program)")
set(CMAKE_FIND_ROOT_PATH /usr/${KT9_MINGW_TRIPLET})
if(KT9_QT_WINDOWS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${KT9_QT_WINDOWS})
  list(APPEND CMAKE_PREFIX_PATH ${KT9_QT_WINDOWS})
endif()
# Host tools (moc, rcc, strip, makensis) come from the build machine; libraries,
# headers and packages only from the Windows roots.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's packages look for their host tools here.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

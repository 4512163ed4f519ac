# Shared by the MinGW-w64 toolchain files: the posix thread model, and
# programs linked statically so that they need only the system's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VOLARIK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VOLARIK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VOLARIK_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${VOLARIK_MINGW_TRIPLE}-gcc-ar-posix)
set(CMAKE_RANLIB ${VOLARIK_MINGW_TRIPLE}-gcc-ranlib-posix)
set(CMAKE_FIND_ROOT_PATH /usr/${VOLARIK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

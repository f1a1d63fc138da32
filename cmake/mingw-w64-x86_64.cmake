# Cross-builds the 64-bit Windows executables on Debian with MinGW-w64 (the posix-threads
# compiler, whose std::thread and std::mutex work). The programs are linked statically, so that
# they import only the system's own DLLs and run from wherever they are copied.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARVOK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVOK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVOK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_ASM_COMPILER ${TARVOK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${TARVOK_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW tree only, never from the Linux system's.
set(CMAKE_FIND_ROOT_PATH /usr/${TARVOK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# What that builds into every program besides our code, whose notices travel with the program
# (cmake/notices.cmake): the C++ library, GCC's runtime, POSIX threads, the C runtime.
set(TARVOK_STATIC_RUNTIME libstdc++.a libgcc.a libgcc_eh.a libwinpthread.a crt2.o libmingwex.a)

# Test programs run under wine here; ctest starts them through it.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

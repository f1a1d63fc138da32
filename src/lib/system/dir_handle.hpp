#pragma once

// How each system keeps a directory open between listing it and opening its subdirectories:
// kept inside the directory's job, so that opening one costs no allocation of its own.
#ifdef _WIN32
#include "system/dir_handle_windows.hpp"
#else
#include "system/dir_handle_linux.hpp"
#endif

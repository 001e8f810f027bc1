# The Qt-free part of the platform (Qt Core at most), which the core links:
# one list for the program's build and the fuzz build. Needs MRX_SRC.
set(MRX_PLATFORM_BASE_SOURCES
  ${MRX_SRC}/platform/character_set.cpp
  ${MRX_SRC}/platform/environment.cpp ${MRX_SRC}/platform/file_bytes.cpp
  ${MRX_SRC}/platform/print_spool.cpp
  ${MRX_SRC}/platform/profile.cpp ${MRX_SRC}/platform/socket_calls.cpp
  ${MRX_SRC}/platform/socket_errors.cpp ${MRX_SRC}/platform/temp_files.cpp
  ${MRX_SRC}/resources/strings.cpp)

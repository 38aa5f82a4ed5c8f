# Writes the build stamp header OUT ("#define Z740_BUILD_STAMP ...") with the
# present local date and time, but only when the date it holds is not today's:
# the about window shows the date only, and an unchanged header makes no
# program recompile or relink. Run with cmake -DOUT=<file> -P BuildStamp.cmake.
string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S")
string(SUBSTRING "${stamp}" 0 10 day)
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old MATCHES "Z740_BUILD_STAMP \"${day} ")
  file(WRITE "${OUT}" "// Generated at build time.\n#define Z740_BUILD_STAMP \"${stamp}\"\n")
endif()

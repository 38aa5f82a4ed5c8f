# Checks that no window and nothing of the window base includes a header of
# the shell. The windows (settings/, reports/, tools/, device/) and the window
# base (the base files of app/ below) are built below the shell; a shell
# header that one of them includes makes the libraries a circle again.
# Every header in app/ that is not one of the base headers is a shell header.
# An include is followed as the compiler does: from the source folder and from
# the including file's own folder, so "../../app/tz740.h" or "tz740.h" inside
# app/ are caught as well as "app/tz740.h".
#
# Run with cmake -DROOT=<source folder> -P CheckShellIncludes.cmake; lists
# every such include and fails when there is one.
cmake_minimum_required(VERSION 3.16)

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}/app")
  message(FATAL_ERROR "CheckShellIncludes: ROOT must name the source folder")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(_base_headers wwinsub.h textroom.h tmodalscope.h winkind.h winfit.h tfitscroll.h)
set(_base_sources wwinsub.cpp textroom.cpp tmodalscope.cpp winfit.cpp tfitscroll.cpp)

set(_shell_headers "")
file(GLOB _app_headers "${ROOT}/app/*.h")
foreach(_h ${_app_headers})
  get_filename_component(_name "${_h}" NAME)
  if(NOT _name IN_LIST _base_headers)
    get_filename_component(_h "${_h}" ABSOLUTE)
    list(APPEND _shell_headers "${_h}")
  endif()
endforeach()
if(NOT _shell_headers)
  message(FATAL_ERROR "CheckShellIncludes: no shell header found in ${ROOT}/app")
endif()

set(_files "")
foreach(_dir settings reports tools device)
  file(GLOB_RECURSE _found "${ROOT}/${_dir}/*.h" "${ROOT}/${_dir}/*.hpp" "${ROOT}/${_dir}/*.cpp")
  list(APPEND _files ${_found})
endforeach()
foreach(_name ${_base_headers} ${_base_sources})
  if(EXISTS "${ROOT}/app/${_name}")
    list(APPEND _files "${ROOT}/app/${_name}")
  endif()
endforeach()

set(_bad "")
set(_checked 0)
foreach(_file ${_files})
  math(EXPR _checked "${_checked} + 1")
  get_filename_component(_dir "${_file}" DIRECTORY)
  file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  foreach(_line ${_lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" _inc "${_line}")
    foreach(_from "${ROOT}" "${_dir}")
      get_filename_component(_target "${_from}/${_inc}" ABSOLUTE)
      if(_target IN_LIST _shell_headers)
        file(RELATIVE_PATH _rel "${ROOT}" "${_file}")
        list(APPEND _bad "${_rel}: #include \"${_inc}\"")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

if(_bad)
  list(LENGTH _bad _count)
  string(REPLACE ";" "\n  " _report "${_bad}")
  message(FATAL_ERROR "${_count} include(s) of a shell header from a window or the window base:\n  ${_report}\n"
    "The windows and the window base are built below the shell (z740ui) and may not include its headers.")
endif()
message(STATUS "No shell header included by the ${_checked} files of the windows and the window base")

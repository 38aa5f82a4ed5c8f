# Lists every nested dialog loop of the product that does not run through the
# helpers of app/tmodalscope.* (runModalBox, runModalDialog, askFileName): an
# exec() call, a static QMessageBox call or a static file, input, colour or
# font dialog call. Fails when there is one.
#
#   cmake -DROOT=<source tree> -P dialogloops.cmake
#
# Allowed outside the helpers, each in its own file only:
#   app/main.cpp            app.exec(), the application's own loop;
#   app/clogedit.cpp        menu->exec(), the log panel's context menu (a
#                           menu of the main window, no dialog of a window);
#   link/*thread.cpp        exec() with no object: QThread::exec in run() of
#                           the link's thread classes.

cmake_minimum_required(VERSION 3.16)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(_dirs app settings reports tools device link source)
set(_helpers app/tmodalscope.h app/tmodalscope.cpp)
set(_threads link/tlinkthread.cpp link/cloopthread.cpp link/cnwthread.cpp link/tnetrtpthread.cpp
             link/tuartthread.cpp link/tnettcpthread.cpp)

set(_loop "(^|[^A-Za-z0-9_])exec[ \t]*\\(")
set(_static "Q(MessageBox::(information|warning|critical|question|about|aboutQt)|FileDialog::get[A-Za-z]+|InputDialog::get[A-Za-z]+|ColorDialog::getColor|FontDialog::getFont)[ \t]*\\(")

set(_files)
foreach(_d IN LISTS _dirs)
  file(GLOB_RECURSE _found RELATIVE ${ROOT} ${ROOT}/${_d}/*.cpp ${ROOT}/${_d}/*.h)
  list(APPEND _files ${_found})
endforeach()
list(LENGTH _files _count)
if(_count LESS 50 OR NOT "app/tz740.cpp" IN_LIST _files)
  message(FATAL_ERROR "only ${_count} source files found under ${ROOT}")
endif()

set(_offenders "")
set(_bad 0)
set(_helperHits 0)
foreach(_f IN LISTS _files)
  # One list element a line: the characters a CMake list treats specially
  # are kept out of the elements while they are split.
  file(READ ${ROOT}/${_f} _text)
  string(REPLACE "\\" "@BS@" _text "${_text}")
  string(REPLACE ";" "@SC@" _text "${_text}")
  string(REPLACE "[" "@LB@" _text "${_text}")
  string(REPLACE "]" "@RB@" _text "${_text}")
  string(REPLACE "\n" ";" _lines "${_text}")
  set(_n 0)
  foreach(_raw IN LISTS _lines)
    math(EXPR _n "${_n} + 1")
    string(REPLACE "@SC@" ";" _line "${_raw}")
    string(REPLACE "@LB@" "[" _line "${_line}")
    string(REPLACE "@RB@" "]" _line "${_line}")
    string(REPLACE "@BS@" "\\" _line "${_line}")
    # What a line comment says does not count.
    string(REGEX REPLACE "//.*$" "" _code "${_line}")
    if(NOT _code MATCHES "${_loop}" AND NOT _code MATCHES "${_static}")
      continue()
    endif()
    if(_f IN_LIST _helpers)
      math(EXPR _helperHits "${_helperHits} + 1")
      continue()
    endif()
    if(_f STREQUAL "app/main.cpp" AND _code MATCHES "^[ \t]*return app\\.exec\\(\\);[ \t]*$")
      continue()
    endif()
    if(_f STREQUAL "app/clogedit.cpp" AND _code MATCHES "^[ \t]*menu->exec\\(event->globalPos\\(\\)\\);[ \t]*$")
      continue()
    endif()
    if(_f IN_LIST _threads AND _code MATCHES "^[ \t]*exec\\(\\);[ \t]*$")
      continue()
    endif()
    string(STRIP "${_line}" _shown)
    string(APPEND _offenders "\n  ${_f}:${_n}: ${_shown}")
    math(EXPR _bad "${_bad} + 1")
  endforeach()
endforeach()

if(_bad GREATER 0)
  message(FATAL_ERROR "${_bad} dialog loop(s) outside app/tmodalscope.*:${_offenders}")
endif()
# The helpers themselves run the loops: finding none there means the
# patterns no longer see them.
if(_helperHits EQUAL 0)
  message(FATAL_ERROR "the patterns find no loop in the helpers themselves")
endif()

message(STATUS "no dialog loop outside app/tmodalscope.* (${_count} files)")

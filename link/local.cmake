# Local (serial) link: line framing, serial driver, frame devices, network
# thread and the local link thread.
target_sources(z740link PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tuartframe.h ${CMAKE_CURRENT_LIST_DIR}/tuartframe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ciodevice.h ${CMAKE_CURRENT_LIST_DIR}/ciodevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloopthread.h ${CMAKE_CURRENT_LIST_DIR}/cloopthread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tuartthread.h ${CMAKE_CURRENT_LIST_DIR}/tuartthread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cnwthread.h ${CMAKE_CURRENT_LIST_DIR}/cnwthread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tlinkthreadlocal.h ${CMAKE_CURRENT_LIST_DIR}/tlinkthreadlocal.cpp
)

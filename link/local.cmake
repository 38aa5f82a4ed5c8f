# Local (serial) link: line framing, serial driver, frame devices, network
# thread and the local link thread.
target_sources(z740link PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tuartframe.cpp
)

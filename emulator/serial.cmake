# Serial front end of the emulator: a pseudo-terminal line bridged to a TAP
# device, so that the terminal's local link meets the kernel's TCP/IP stack.
add_library(z740emuserial STATIC
  ${CMAKE_CURRENT_LIST_DIR}/serialbridge.h ${CMAKE_CURRENT_LIST_DIR}/serialbridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serialneed.h ${CMAKE_CURRENT_LIST_DIR}/serialneed.cpp
)
target_link_libraries(z740emuserial PUBLIC z740link)

add_executable(z740-serial-bridge ${CMAKE_CURRENT_LIST_DIR}/serialmain.cpp)
target_link_libraries(z740-serial-bridge PRIVATE z740emuserial)

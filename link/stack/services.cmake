# Service modules of the stack (DHCP client, DNS resolver, LCP sessions, MOT
# datagrams). The network thread never starts them; they are attached to a
# stack by whoever needs them.
target_sources(z740stack PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/nwsvcport.h ${CMAKE_CURRENT_LIST_DIR}/nwsvcport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nwdhcp.h ${CMAKE_CURRENT_LIST_DIR}/nwdhcp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nwdns.h ${CMAKE_CURRENT_LIST_DIR}/nwdns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nwlcp.h ${CMAKE_CURRENT_LIST_DIR}/nwlcp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nwmot.h ${CMAKE_CURRENT_LIST_DIR}/nwmot.cpp
)

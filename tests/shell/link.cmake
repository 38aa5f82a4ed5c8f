# The main window against the controller emulator over loopback.
if(TARGET z740ui AND TARGET z740-emulator)
  z740_add_qtest(NAME tst_shell_link
    SOURCES tst_shell_link.cpp shellhelpers.h ${CMAKE_SOURCE_DIR}/tests/emulator/emutest.cpp
    LIBS z740ui Qt5::Network LABELS shell)
  target_compile_definitions(tst_shell_link PRIVATE
    SHELL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    EMULATOR_PATH="$<TARGET_FILE:z740-emulator>"
    SETTINGS_PATH="${CMAKE_SOURCE_DIR}/resources/z740-terminal.ini")
  add_dependencies(tst_shell_link z740-emulator)
endif()

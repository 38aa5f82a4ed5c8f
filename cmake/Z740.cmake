# Shared helpers for the project's CMake files.

# Every test labelled "link" (threads and transports, no widgets), so that a
# ThreadSanitizer build can build just those.
add_custom_target(z740_link_tests)

# Every fuzz target of a build with Z740_FUZZ on, and the list of their kept
# corpora (one "<target> <corpus folder>" a line) that scripts/fuzz.sh reads.
if(Z740_FUZZ)
  add_custom_target(z740_fuzzers)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "")
endif()

# z740_watchdog_env(<out-var> <timeout s>)
# QtTest ends a test function that runs past its own watchdog (five minutes
# unless QTEST_FUNCTION_TIMEOUT says otherwise), whatever time CTest allows
# the whole program. The watchdog is set from the test's CTest limit, a little
# below it, so that a function that really hangs is still named by QtTest
# before CTest ends the program, and a slow machine never meets a watchdog
# shorter than the limit the test was given.
function(z740_watchdog_env out timeout)
  if(timeout GREATER 40)
    math(EXPR _ms "(${timeout} - 20) * 1000")
  else()
    math(EXPR _ms "${timeout} * 1000")
  endif()
  set(${out} "QTEST_FUNCTION_TIMEOUT=${_ms}" PARENT_SCOPE)
endfunction()

# z740_add_qtest(NAME <name> SOURCES <files...> [LIBS <libs...>] [LABELS <labels...>] [TIMEOUT <s>])
# Builds a QtTest program and registers it with CTest. Tests run headless, with
# their own configuration folder so they never read or write the user's files.
# A limit only costs time when a test hangs, and a machine busy with other
# builds and test runs takes several times as long as a quiet one: each limit
# is a few times the longest run seen on such a machine under the sanitizers.
function(z740_add_qtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt5::Test ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 900)
  endif()
  z740_watchdog_env(_watchdog ${T_TIMEOUT})
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "${_watchdog};QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/${T_NAME}/config;HOME=${CMAKE_BINARY_DIR}/test-home/${T_NAME};XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-home/${T_NAME}/run;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1;TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-home/${T_NAME}/config ${CMAKE_BINARY_DIR}/test-home/${T_NAME}/run)
  if("link" IN_LIST T_LABELS)
    add_dependencies(z740_link_tests ${T_NAME})
  endif()
endfunction()

# z740_add_xvfb_test(NAME <qtest> [ARGS <test functions...>] [TIMEOUT <s>])
# Runs a QtTest program made by z740_add_qtest once more on the X platform,
# in a virtual X server (xvfb-run), so that windows are checked with the
# fonts and style a user gets. Registered as <qtest>_x with the labels
# of the program and "x11"; nothing when xvfb-run is not installed.
function(z740_add_xvfb_test)
  cmake_parse_arguments(X "" "NAME;TIMEOUT" "ARGS" ${ARGN})
  find_program(Z740_XVFB_RUN xvfb-run)
  if(NOT Z740_XVFB_RUN)
    return()
  endif()
  if(NOT X_TIMEOUT)
    set(X_TIMEOUT 1800)
  endif()
  get_test_property(${X_NAME} LABELS _labels)
  z740_watchdog_env(_watchdog ${X_TIMEOUT})
  set(_home ${CMAKE_BINARY_DIR}/test-home/${X_NAME}_x)
  add_test(NAME ${X_NAME}_x
    COMMAND ${Z740_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${X_NAME}> ${X_ARGS})
  set_tests_properties(${X_NAME}_x PROPERTIES
    TIMEOUT ${X_TIMEOUT}
    LABELS "${_labels};x11"
    ENVIRONMENT "${_watchdog};QT_QPA_PLATFORM=xcb;XDG_CONFIG_HOME=${_home}/config;HOME=${_home};XDG_RUNTIME_DIR=${_home}/run;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1")
  file(MAKE_DIRECTORY ${_home}/config ${_home}/run)
endfunction()

# z740_add_fuzzer(NAME <name> SOURCES <files...> LIBS <libs...> CORPUS <dir>)
# A fuzz target defines LLVMFuzzerTestOneInput. In every build it is linked
# with a small driver that replays the kept corpus, and that replay is a test.
# With Z740_FUZZ on (clang) it also becomes a libFuzzer program; the libraries
# it links are instrumented by that build's own compile options.
function(z740_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
  target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS})
  add_test(NAME ${F_NAME}_replay COMMAND ${F_NAME}_replay ${F_CORPUS})
  set_tests_properties(${F_NAME}_replay PROPERTIES LABELS "fuzz" TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
  if(Z740_FUZZ)
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    add_dependencies(z740_fuzzers ${F_NAME})
    file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${F_NAME} ${F_CORPUS}\n")
  endif()
endfunction()

# Adds every folder right below the calling folder that has a CMakeLists.txt
# of its own, in name order.
function(z740_add_subfolders)
  file(GLOB _z740_dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _z740_dirs)
  foreach(_z740_dir ${_z740_dirs})
    if(IS_DIRECTORY ${_z740_dir} AND EXISTS ${_z740_dir}/CMakeLists.txt)
      add_subdirectory(${_z740_dir})
    endif()
  endforeach()
endfunction()

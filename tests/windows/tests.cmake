vantor_add_test(callouts SOURCES windows/tst_callouts.cpp LIBS vantor_core)
# The test reads the board artwork to check that it has the size the callouts were placed for.
target_compile_definitions(tst_callouts PRIVATE VANTOR_BOARD_PICTURES="${CMAKE_SOURCE_DIR}/assets/boards")
vantor_add_test(layout SOURCES windows/tst_layout.cpp LIBS vantor_core)
vantor_add_test(help SOURCES windows/tst_help.cpp LIBS vantor_uitestsupport)
target_compile_definitions(tst_help PRIVATE VANTOR_BUILD_DIR="${CMAKE_BINARY_DIR}"
    VANTOR_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} VANTOR_VERSION_MINOR=${PROJECT_VERSION_MINOR})
# The install check needs the program, the simulator and the manual built.
add_dependencies(tst_help vantor vantor-sim manual)
vantor_add_test(windowlayout SOURCES windows/tst_windowlayout.cpp LIBS vantor_uitestsupport)

vantor_add_test(callouts SOURCES windows/tst_callouts.cpp LIBS vantor_core)
# The test reads the board artwork to check that it has the size the callouts were placed for.
target_compile_definitions(tst_callouts PRIVATE VANTOR_BOARD_PICTURES="${CMAKE_SOURCE_DIR}/assets/boards")
vantor_add_test(layout SOURCES windows/tst_layout.cpp LIBS vantor_core)

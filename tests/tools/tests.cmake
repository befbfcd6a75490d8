vantor_add_test(simulator SOURCES tools/tst_simulator.cpp LIBS Qt6::Core)
add_dependencies(tst_simulator vantor-sim)
target_compile_definitions(tst_simulator PRIVATE VANTOR_SIM_EXE="$<TARGET_FILE:vantor-sim>")

vantor_add_test(boardtips SOURCES boards/tst_boardtips.cpp LIBS vantor_core)

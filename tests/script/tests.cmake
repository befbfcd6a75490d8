vantor_add_test(scriptlanguage SOURCES script/tst_scriptlanguage.cpp LIBS vantor_core)

vantor_add_test(scriptlanguage SOURCES script/tst_scriptlanguage.cpp LIBS vantor_core)
vantor_add_test(download SOURCES script/tst_download.cpp LIBS vantor_uitestsupport)
target_compile_definitions(tst_download PRIVATE VANTOR_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")

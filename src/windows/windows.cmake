target_sources(vantor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/callouts.h ${CMAKE_CURRENT_LIST_DIR}/callouts.cpp)

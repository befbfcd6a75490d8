target_sources(vantor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/callouts.h ${CMAKE_CURRENT_LIST_DIR}/callouts.cpp)
target_sources(vantor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/layout.h ${CMAKE_CURRENT_LIST_DIR}/layout.cpp)

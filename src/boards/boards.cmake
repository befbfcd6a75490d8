target_sources(vantor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/boardtips.h ${CMAKE_CURRENT_LIST_DIR}/boardtips.cpp)

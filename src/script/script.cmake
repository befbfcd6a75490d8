# The script language: line cutting and classes, tag lists, embedded codes and
# number reading. Included by src/CMakeLists.txt.
target_sources(vantor_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/scriptlines.h ${CMAKE_CURRENT_LIST_DIR}/scriptlines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/taglist.h ${CMAKE_CURRENT_LIST_DIR}/taglist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/expandcodes.h ${CMAKE_CURRENT_LIST_DIR}/expandcodes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scriptnumber.h ${CMAKE_CURRENT_LIST_DIR}/scriptnumber.cpp
    ${CMAKE_CURRENT_LIST_DIR}/insertcontrol.h ${CMAKE_CURRENT_LIST_DIR}/insertcontrol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scripthost.h
    ${CMAKE_CURRENT_LIST_DIR}/downloadengine.h ${CMAKE_CURRENT_LIST_DIR}/downloadengine.cpp
)

# The user manual: docs/Vantor.txt, and Vantor.pdf made from it at build time
# by our own tool vantor-manualpdf. The Help menu looks for both beside the
# program, so both are put next to the vantor executable; an install puts them
# into the documentation folder.
#
# Included from the top-level CMakeLists.txt after add_subdirectory(src): it
# needs Qt and the vantor target.

include(GNUInstallDirs)

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH _vantor_root)
set(_vantor_manualpdf_dir "${_vantor_root}/tools/manualpdf")

# vantor-manualpdf INPUT.txt OUTPUT.pdf: QtGui only (QTextDocument, QPdfWriter),
# runs without a display.
qt_add_executable(vantor-manualpdf
    ${_vantor_manualpdf_dir}/main.cpp
    ${_vantor_manualpdf_dir}/manualblock.h
    ${_vantor_manualpdf_dir}/manualparser.h ${_vantor_manualpdf_dir}/manualparser.cpp
    ${_vantor_manualpdf_dir}/manualdocument.h ${_vantor_manualpdf_dir}/manualdocument.cpp
    ${_vantor_manualpdf_dir}/manualpdfwriter.h ${_vantor_manualpdf_dir}/manualpdfwriter.cpp
)
target_link_libraries(vantor-manualpdf PRIVATE Qt6::Gui)
set_target_properties(vantor-manualpdf PROPERTIES MACOSX_BUNDLE OFF WIN32_EXECUTABLE OFF)

# The folder of the vantor executable. A custom command's OUTPUT may not use
# $<TARGET_FILE_DIR:vantor>, so it is worked out here the way CMake places
# the executable; the COMMANDs below write exactly these paths.
get_target_property(_vantor_program_dir vantor RUNTIME_OUTPUT_DIRECTORY)
if(NOT _vantor_program_dir)
    get_target_property(_vantor_program_dir vantor BINARY_DIR)
endif()
get_property(_vantor_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(_vantor_multi_config AND NOT _vantor_program_dir MATCHES "\\$<")
    string(APPEND _vantor_program_dir "/$<CONFIG>")
endif()

set(_vantor_manual_source "${CMAKE_CURRENT_LIST_DIR}/Vantor.txt")
set(_vantor_manual_text "${_vantor_program_dir}/Vantor.txt")
set(_vantor_manual_pdf "${_vantor_program_dir}/Vantor.pdf")

add_custom_command(
    OUTPUT "${_vantor_manual_text}" "${_vantor_manual_pdf}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_vantor_program_dir}"
    COMMAND ${CMAKE_COMMAND} -E copy "${_vantor_manual_source}" "${_vantor_manual_text}"
    COMMAND vantor-manualpdf "${_vantor_manual_source}" "${_vantor_manual_pdf}"
    DEPENDS "${_vantor_manual_source}" vantor-manualpdf
    COMMENT "Making the user manual Vantor.pdf"
    VERBATIM
)
add_custom_target(manual ALL DEPENDS "${_vantor_manual_text}" "${_vantor_manual_pdf}")

install(FILES "${_vantor_manual_text}" "${_vantor_manual_pdf}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/vantor"
)

if(VANTOR_BUILD_TESTS)
    # The markup reader, case by case.
    qt_add_executable(tst_manualparser
        ${_vantor_manualpdf_dir}/tst_manualparser.cpp
        ${_vantor_manualpdf_dir}/manualblock.h
        ${_vantor_manualpdf_dir}/manualparser.h ${_vantor_manualpdf_dir}/manualparser.cpp
    )
    target_link_libraries(tst_manualparser PRIVATE Qt6::Core Qt6::Test)
    set_target_properties(tst_manualparser PROPERTIES MACOSX_BUNDLE OFF)
    add_test(NAME manualparser COMMAND tst_manualparser)

    # The manual itself reads without a warning: headings and their
    # underlines agree, its contents list matches the chapters, and no
    # example line is too wide for the page.
    add_test(NAME manualmarkup
        COMMAND vantor-manualpdf --strict "${_vantor_manual_source}" "${CMAKE_CURRENT_BINARY_DIR}/manualmarkup.pdf"
    )
    set_tests_properties(manualparser manualmarkup PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

# korvo_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable registered with CTest; its main (tests/support/TestMain.cpp) sets the
# pt_BR locale and the offscreen platform, as on a plant workstation without a display.
find_package(GTest REQUIRED)
include(GoogleTest)
add_library(korvo_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/../tests/support/TestMain.cpp)
target_link_libraries(korvo_test_main PUBLIC GTest::gtest)

function(korvo_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} korvo_test_main GTest::gtest GTest::gmock)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}")
endfunction()

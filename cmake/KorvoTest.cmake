# korvo_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable registered with CTest; every test runs with the
# pt_BR locale and the offscreen platform, as on a plant workstation without a display.
find_package(GTest REQUIRED)
include(GoogleTest)

function(korvo_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}"
               ENVIRONMENT "LANG=pt_BR.UTF-8;LC_ALL=pt_BR.UTF-8;QT_QPA_PLATFORM=offscreen")
endfunction()

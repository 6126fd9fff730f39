# The bmf viewer: reading back the converter's files, refusing damaged ones,
# its pictures and command line; the sample font's recipe; the Debian package.
set(view_dir ${CMAKE_CURRENT_LIST_DIR})
add_executable(view_tests
  ${view_dir}/bmf_read_test.cpp
  ${view_dir}/bmf_png_test.cpp
  ${view_dir}/bmfview_cli_test.cpp
  ${view_dir}/view_kit.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/font_kit.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/run_bin.cpp)
target_include_directories(view_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${view_dir})
target_link_libraries(view_tests PRIVATE gwview GTest::gtest GTest::gtest_main)
target_compile_definitions(view_tests PRIVATE
  GW_BIN="$<TARGET_FILE:glyphwain>" BMFVIEW_BIN="$<TARGET_FILE:bmfview>"
  GW_SAMPLE="${PROJECT_SOURCE_DIR}/samples/gwsample.mac")
add_dependencies(view_tests glyphwain bmfview)
gtest_discover_tests(view_tests TEST_PREFIX view. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The committed sample is what its script makes, and fontTools reads it.
add_test(NAME view.sample_font
         COMMAND sh ${view_dir}/sample_test.sh ${PROJECT_SOURCE_DIR}
                 $<TARGET_FILE:glyphwain> $<TARGET_FILE:bmfview>)
set_tests_properties(view.sample_font PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

# The .deb built, unpacked into a scratch root and run from there.
add_test(NAME view.package
         COMMAND sh ${view_dir}/pkg_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
set_tests_properties(view.package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

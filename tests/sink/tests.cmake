# The README's library example against an installed copy of the library.
add_test(NAME sink.readme_example
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/readme_example.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_CURRENT_BINARY_DIR}/readme_example $<TARGET_FILE:glyphwain>)
set_tests_properties(sink.readme_example PROPERTIES TIMEOUT 600)
# The library as a package: find_package, pkg-config and a shared build.
add_test(NAME sink.package
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package_test.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_CURRENT_BINARY_DIR}/package)
set_tests_properties(sink.package PROPERTIES TIMEOUT 900)
# --woff2: every .woff2 of the fixed inputs through fontTools and
# ots-sanitize, against the .ttf beside it.
add_test(NAME sink.woff2
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_woff2.py $<TARGET_FILE:glyphwain>)
set_tests_properties(sink.woff2 PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})

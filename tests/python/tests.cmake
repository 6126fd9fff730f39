# The Python module, built by pip in a venv from a copy of the tree, against
# the command line and gw_results on the fixed inputs.
add_test(NAME python.module
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/module_test.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_CURRENT_BINARY_DIR}/python $<TARGET_FILE:glyphwain> $<TARGET_FILE:gw_results>)
set_tests_properties(python.module PROPERTIES TIMEOUT 900
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})

# Small hostile inputs, built by the script, each held to its last line and
# status. The sanitizers' memory says nothing of the program's: CI holds the
# release build to the README's memory bound.
add_test(NAME run.hostile
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/hostile.py --sanitized
          $<TARGET_FILE:glyphwain> ${CMAKE_CURRENT_BINARY_DIR}/hostile)
set_tests_properties(run.hostile PROPERTIES TIMEOUT 600)
# --into on a tree of fixtures: every file as its --all-faces run alone,
# the same with any --jobs, the report, the bar, the names, the signal.
add_test(NAME run.into
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_into.py $<TARGET_FILE:glyphwain>)
set_tests_properties(run.into PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})

# Small hostile inputs, built by the script, each held to its last line and
# status. The sanitizers' memory says nothing of the program's: CI holds the
# release build to the README's memory bound.
add_test(NAME run.hostile
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/hostile.py --sanitized
          $<TARGET_FILE:glyphwain> ${CMAKE_CURRENT_BINARY_DIR}/hostile)
set_tests_properties(run.hostile PROPERTIES TIMEOUT 600)

# Classic Mac bitmap fonts: what the readers make of suitcases that fondu's
# ufond and a writer of our own made, against fondu's own reading of them.
set(classic_dir ${CMAKE_CURRENT_LIST_DIR})
add_executable(classic_dump ${classic_dir}/classic_dump.cpp)
target_link_libraries(classic_dump PRIVATE gwcore)

add_test(NAME classic.against_fondu
         COMMAND /usr/bin/python3 ${classic_dir}/check_classic.py $<TARGET_FILE:classic_dump>)
set_tests_properties(classic.against_fondu PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 300
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})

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

# The built glyphwain on classic suitcases, bare, in containers and damaged:
# every bmf file read back against fondu's BDF of its font, and through bmfview.
foreach(mode suitcases containers broken early asfound)
  add_test(NAME classic.e2e.${mode}
           COMMAND /usr/bin/python3 ${classic_dir}/check_e2e.py ${mode}
                   $<TARGET_FILE:glyphwain> $<TARGET_FILE:bmfview>)
  set_tests_properties(classic.e2e.${mode} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 300
    ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})
endforeach()

# Pango draws each strike of the Terminus .ttf files under a fontconfig
# setup of the file, Debian's no-bitmaps rule and the README's rule.
add_test(NAME classic.pango
         COMMAND /usr/bin/python3 ${classic_dir}/check_pango.py
                 $<TARGET_FILE:glyphwain> $<TARGET_FILE:bmfview>)
set_tests_properties(classic.pango PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 300
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})

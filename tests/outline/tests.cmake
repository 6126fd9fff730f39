# --outline: each size's file through FreeType, fontTools, ots-sanitize and
# fondu, and drawn by Pango.
set(outline_dir ${CMAKE_CURRENT_LIST_DIR})
foreach(mode classic terminus misaki)
  add_test(NAME outline.${mode}
           COMMAND /usr/bin/python3 ${outline_dir}/check_outline.py ${mode} $<TARGET_FILE:glyphwain>)
  set_tests_properties(outline.${mode} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 300
    ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})
endforeach()
add_test(NAME outline.pango
         COMMAND /usr/bin/python3 ${outline_dir}/check_pango.py
                 $<TARGET_FILE:glyphwain> $<TARGET_FILE:bmfview>)
set_tests_properties(outline.pango PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 300
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})
# --outline --woff2 files drawn by headless Chromium against their strikes.
add_test(NAME outline.browser
         COMMAND /usr/bin/python3 ${outline_dir}/check_browser.py $<TARGET_FILE:glyphwain>)
set_tests_properties(outline.browser PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 600
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})

# The glyph images as the converter reads them, against fontTools and
# FreeType: fonts written in every pair of formats by xcheck_bits.py, and
# installed fonts (a font that is not installed skips its case).
add_executable(gw_bits_dump ${CMAKE_CURRENT_LIST_DIR}/bits_dump.cpp)
target_link_libraries(gw_bits_dump PRIVATE gwcore)

add_test(NAME bits.xcheck.formats
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/xcheck_bits.py
                 $<TARGET_FILE:gw_bits_dump> --write)
# name | font under /usr/share/fonts | options
set(bits_fonts
  # Index/image formats (1,2) and (2,5).
  "misaki|truetype/misaki/misaki_gothic.ttf|"
  "terminus|opentype/terminus/terminus-normal.otb|"
)
foreach(bits_case IN LISTS bits_fonts)
  string(REPLACE "|" ";" bits_f "${bits_case}")
  list(GET bits_f 0 bits_name)
  list(GET bits_f 1 bits_font)
  list(GET bits_f 2 bits_opts)
  separate_arguments(bits_opts UNIX_COMMAND "${bits_opts}")
  add_test(NAME bits.xcheck.${bits_name}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/xcheck_bits.py
                   $<TARGET_FILE:gw_bits_dump> --font /usr/share/fonts/${bits_font} ${bits_opts})
endforeach()
set_tests_properties(bits.xcheck.formats PROPERTIES TIMEOUT 300
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})
foreach(bits_case IN LISTS bits_fonts)
  string(REGEX REPLACE "\\|.*" "" bits_name "${bits_case}")
  set_tests_properties(bits.xcheck.${bits_name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
    LABELS realfont)
endforeach()

# The lines of the corpus seeds with damaged strikes: short images of
# (2,5) and (1,7), and a strike of an undefined bitDepth.
add_test(NAME bits.damaged_lines
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/damaged_lines.py
                 $<TARGET_FILE:glyphwain> ${CMAKE_CURRENT_BINARY_DIR}/damaged_lines)

# BDF files of the built glyphwain: against the bmf records of installed
# fonts and of every index and image format, against fondu's BDF of the
# classic suitcases, and through FreeType, bdftopcf and FontForge.
set(bdf_dir ${CMAKE_CURRENT_LIST_DIR})
# name | mode | font under /usr/share/fonts | options
set(bdf_cases
  "misaki|real|truetype/misaki/misaki_gothic.ttf|--mac-names --junk 256"
  "terminus|real|opentype/terminus/terminus-normal.otb|"
  "uming|real|truetype/arphic/uming.ttc|--face 0"
  "formats|formats|opentype/terminus/terminus-normal.otb|"
  "classic|classic||"
)
foreach(bdf_case IN LISTS bdf_cases)
  string(REPLACE "|" ";" bdf_f "${bdf_case}")
  list(GET bdf_f 0 bdf_name)
  list(GET bdf_f 1 bdf_mode)
  list(GET bdf_f 2 bdf_font)
  list(GET bdf_f 3 bdf_opts)
  separate_arguments(bdf_opts UNIX_COMMAND "${bdf_opts}")
  if(bdf_font)
    set(bdf_font /usr/share/fonts/${bdf_font})
  endif()
  add_test(NAME bdf.${bdf_name}
           COMMAND /usr/bin/python3 ${bdf_dir}/check_bdf.py ${bdf_mode} $<TARGET_FILE:glyphwain>
                   ${bdf_font} ${bdf_opts})
  set_tests_properties(bdf.${bdf_name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
    ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})
endforeach()

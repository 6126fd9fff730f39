# Containers written around real fonts by mkcont.py and by independent
# writers (fondu's ufond, FontForge, fontTools), read by list_faces and held
# against independent readers (fontTools, macunpack, hexbin).
add_executable(gw_list_faces ${CMAKE_CURRENT_LIST_DIR}/list_faces.cpp)
target_link_libraries(gw_list_faces PRIVATE gwcore)
add_test(NAME container.fixtures
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_cont.py $<TARGET_FILE:gw_list_faces>)
set_tests_properties(container.fixtures PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})

# Every face of every container converts to exactly what the same face gives
# as a bare "true" sfnt, in both modes, reached by default, number or name.
add_test(NAME container.convert
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_convert.py $<TARGET_FILE:glyphwain>)
set_tests_properties(container.convert PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})

# --all-faces: every face's outputs and lines as its own --face=N run gives
# them, renamed; and a suitcase unzipped from a Mac zip, read from __MACOSX.
add_test(NAME container.all_faces
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_allfaces.py $<TARGET_FILE:glyphwain>)
set_tests_properties(container.all_faces PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})

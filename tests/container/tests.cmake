# Containers written around real fonts by mkcont.py and by independent
# writers (fondu's ufond, FontForge, fontTools), read by list_faces and held
# against independent readers (fontTools, macunpack, hexbin).
add_executable(gw_list_faces ${CMAKE_CURRENT_LIST_DIR}/list_faces.cpp)
target_link_libraries(gw_list_faces PRIVATE gwcore)
add_test(NAME container.fixtures
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_cont.py $<TARGET_FILE:gw_list_faces>)
set_tests_properties(container.fixtures PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
  ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})

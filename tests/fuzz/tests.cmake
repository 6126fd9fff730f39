# Inputs that once made a run go wrong, found by fuzzing: each must now end
# cleanly in both modes (see fuzz/check_regress.sh). Each has a line in
# regress/NAME.txt; NAME.bin beside it, or made by mkcorpus.py when large.
file(GLOB gw_fuzz_regress CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/regress/*.txt)
foreach(txt ${gw_fuzz_regress})
  get_filename_component(name ${txt} NAME_WE)
  add_test(NAME fuzz.regress.${name}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check_regress.sh $<TARGET_FILE:glyphwain>
            ${CMAKE_CURRENT_LIST_DIR}/regress/${name}.bin
            ${CMAKE_CURRENT_BINARY_DIR}/fuzz_regress/${name})
  # A fault here may be a run without end: fail it rather than wait.
  set_tests_properties(fuzz.regress.${name} PROPERTIES TIMEOUT 600)
endforeach()

# The check of the room order, on small trees that break each rule once, and
# on one that keeps them all (the real tree is checked by every build).
set(gw_rooms_script ${CMAKE_SOURCE_DIR}/cmake/rooms.cmake)
foreach(c IN ITEMS
    "later|base/log.h: includes run/shell.h, of a room after its own"
    "apart|bmf_out/strike.cpp: includes ttf_out/emit.h: ttf_out and bmf_out stay apart"
    "cycle|sfnt_in/b: in a cycle of units"
    "good|^$")
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 name)
  list(GET c 1 expect)
  add_test(NAME rooms.${name}
    COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_CURRENT_LIST_DIR}/${name} -P ${gw_rooms_script})
  if(name STREQUAL "good")
    continue()
  endif()
  set_tests_properties(rooms.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expect}")
endforeach()

# The web build, under emscripten (tools/web.sh): the core and the command
# line on files in memory as glyphwain.js and glyphwain.wasm, with the page,
# in GW_WEB_OUT. No threads: a run takes one job (GW_ONE_THREAD) and the
# page needs no SharedArrayBuffer. A run's end is thrown, so exceptions are
# on, which emscripten leaves off by default. The module keeps its file
# system (in memory): BinHex is decoded into a temporary file.
set(GW_WEB_OUT ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the web build puts the page and its files")
foreach(t gwobj gwcli)
  target_compile_definitions(${t} PUBLIC GW_ONE_THREAD)
  target_compile_options(${t} PUBLIC -fexceptions)
endforeach()

add_executable(glyphwain_web src/run/web.cpp)
target_link_libraries(glyphwain_web PRIVATE gwcli)
set(gw_web_api ${CMAKE_CURRENT_SOURCE_DIR}/web/api.js)
target_link_options(glyphwain_web PRIVATE
  -fexceptions
  -sMODULARIZE=1 -sEXPORT_NAME=glyphwain_module
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
  --extern-post-js=${gw_web_api})
set_target_properties(glyphwain_web PROPERTIES OUTPUT_NAME glyphwain SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${GW_WEB_OUT} LINK_DEPENDS ${gw_web_api})

# The page's files beside them.
set(gw_web_page index.html page.css page.js zip_read.js zip_write.js companion.js
  strikes.js errors.js preview.js)
foreach(f IN LISTS gw_web_page)
  add_custom_command(OUTPUT ${GW_WEB_OUT}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/${f} ${GW_WEB_OUT}/${f}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/${f} VERBATIM)
  list(APPEND gw_web_outs ${GW_WEB_OUT}/${f})
endforeach()
add_custom_target(gw_web_page ALL DEPENDS ${gw_web_outs})

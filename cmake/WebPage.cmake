# The web page: stumbrix.js and stumbrix.wasm with the content packed beside them
# (stumbrix.data, preloaded before the game starts), and the page that hosts them, in page/.
include(cmake/AssetArchives.cmake)
stx_asset_archive(skins_classic content/skins/classic "Assets/_Game/Skins/Classic")
stx_asset_archive(skins_ultimate content/skins/ultimate "Assets/_Game/Skins/Ultimate")

set(page ${CMAKE_BINARY_DIR}/page)
file(WRITE ${CMAKE_BINARY_DIR}/sdl_js_helpers.json [=[["$autoResumeAudioContext", "$dynCall"]]=])
set_target_properties(stumbrix PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page} SUFFIX ".js")
add_dependencies(stumbrix asset_archives)
include(cmake/UiArt.cmake)
add_dependencies(stumbrix ui_art)
# The game looks for its content where an installed game keeps it (share/stumbrix).
target_link_options(stumbrix PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=8388608
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS']"
  # SDL's sound wakes on the page's first touch, key or click, and calls back through dynCall
  # (named in a file: a shell would read their dollar signs).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl_js_helpers.json"
  # The skins' source folders stay behind: the game reads their archives from assets/.
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/content/skins"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/usr/share/stumbrix/content"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/assets@/usr/share/stumbrix/assets")

# The packed content is relinked when any of it changes (the linker reads it, ninja would not know).
file(GLOB_RECURSE stx_web_content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
list(FILTER stx_web_content EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/content/skins/")
set_property(TARGET stumbrix APPEND PROPERTY LINK_DEPENDS ${stx_web_content}
  ${CMAKE_BINARY_DIR}/assets/skins_classic ${CMAKE_BINARY_DIR}/assets/skins_ultimate)

# The page around the game, beside it.
foreach(file index.html page.js)
  configure_file(${CMAKE_SOURCE_DIR}/platform/web/${file} ${page}/${file} COPYONLY)
endforeach()

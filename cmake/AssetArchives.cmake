# stx_asset_archive(NAME SOURCE_DIR INNER_PATH): zips every file of SOURCE_DIR into
# build/assets/NAME, each stored under INNER_PATH/<its name>, rebuilt when a source changes.
add_custom_target(asset_archives ALL)

function(stx_asset_archive name source inner)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${source}/*)
  set(stage ${CMAKE_BINARY_DIR}/asset_stage/${name})
  set(out ${CMAKE_BINARY_DIR}/assets/${name})
  string(REGEX MATCH "^[^/]+" top "${inner}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${inner} ${CMAKE_BINARY_DIR}/assets
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/${source} ${stage}/${inner}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${out} --format=zip ${top}
    DEPENDS ${files}
    COMMENT "Packing the ${name} archive"
    VERBATIM)
  add_custom_target(archive_${name} DEPENDS ${out})
  add_dependencies(asset_archives archive_${name})
endfunction()

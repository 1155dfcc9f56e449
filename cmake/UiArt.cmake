# UI art: every SVG under content/ui/art/ is rasterised by librsvg's rsvg-convert into
# build/assets/ui/<name>.png at the pixel size its own width and height give (draw it at the
# size the UI shows it, or twice that), and the game reads it as the sprite "art:<name>".
# Adding an image is adding its SVG. Other raster sizes (an application icon's hicolor set):
#   stx_rasterise_svg(content/ui/art/app_icon.svg ${CMAKE_BINARY_DIR}/icons/256/app.png SIZE 256)
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) rasterises the UI art; "
                      "run scripts/deps")
endif()
add_custom_target(ui_art ALL)

function(stx_rasterise_svg svg png)
  cmake_parse_arguments(ARG "" "SIZE" "" ${ARGN})
  set(size_args "")
  if(ARG_SIZE)
    set(size_args --width ${ARG_SIZE} --height ${ARG_SIZE} --keep-aspect-ratio)
  endif()
  get_filename_component(source ${svg} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
  get_filename_component(folder ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RSVG_CONVERT} ${size_args} --format png --output ${png} ${source}
    DEPENDS ${source}
    COMMENT "Rasterising ${svg}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "${png}" target)
  string(MD5 target "${target}")
  add_custom_target(svg_${target} DEPENDS ${png})
  add_dependencies(ui_art svg_${target})
endfunction()

file(GLOB stx_ui_art_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/ui/art/*.svg)
foreach(svg ${stx_ui_art_sources})
  get_filename_component(name ${svg} NAME_WE)
  stx_rasterise_svg(${svg} ${CMAKE_BINARY_DIR}/assets/ui/${name}.png)
endforeach()

# What a desktop and a Debian system expect of an installed game: a menu entry, icons in the
# hicolor theme (rasterised from the one vector source the window icon also uses), AppStream
# metainfo, a manual page made from --help, and the copyright and changelog files.
set(stx_desktop_id net.stumbrix.Stumbrix)
set(stx_desktop_dir ${CMAKE_SOURCE_DIR}/platform/desktop)

foreach(size 48 64 128 256 512)
  stx_rasterise_svg(content/ui/art/app_icon.svg
                    ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/stumbrix.png SIZE ${size})
endforeach()
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES content/ui/art/app_icon.svg RENAME stumbrix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${stx_desktop_dir}/${stx_desktop_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${stx_desktop_dir}/${stx_desktop_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${stx_desktop_dir}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/stumbrix)
install(FILES ${stx_desktop_dir}/lintian-overrides RENAME stumbrix
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(NOT HELP2MAN OR NOT GZIP)
  message(FATAL_ERROR "help2man and gzip make the manual page; run scripts/deps")
endif()
# gzip -n leaves out the name and time, so the package is the same from build to build.
set(stx_man ${CMAKE_BINARY_DIR}/man/stumbrix.6)
add_custom_command(OUTPUT ${stx_man}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${HELP2MAN} --no-info --section 6 --source Stumbrix
          --name "walk a floppy ragdoll through obstacle courses" --output ${stx_man}
          $<TARGET_FILE:stumbrix>
  COMMAND ${GZIP} -9nf ${stx_man}
  DEPENDS stumbrix
  COMMENT "Writing the manual page from --help"
  VERBATIM)
set(stx_changelog ${CMAKE_BINARY_DIR}/doc/changelog.Debian)
add_custom_command(OUTPUT ${stx_changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${stx_desktop_dir}/changelog ${stx_changelog}
  COMMAND ${GZIP} -9nf ${stx_changelog}
  DEPENDS ${stx_desktop_dir}/changelog
  VERBATIM)
add_custom_target(desktop_files ALL DEPENDS ${stx_man}.gz ${stx_changelog}.gz)
install(FILES ${stx_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${stx_changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/stumbrix)

# The UI font: installed into /usr (the package), the game reads Debian's copy through relative
# links, so a font fix reaches the game and no second copy is shipped; installed anywhere else,
# a relative link would dangle, so the font is copied with its licence.
set(stx_fonts ${CMAKE_INSTALL_DATADIR}/stumbrix/content/fonts)
install(CODE "
  set(fonts \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${stx_fonts}\")
  file(MAKE_DIRECTORY \"\${fonts}\")
  foreach(face Regular Bold)
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      file(CREATE_LINK ../../../fonts/truetype/comfortaa/Comfortaa-\${face}.ttf
           \"\${fonts}/Comfortaa-\${face}.ttf\" SYMBOLIC)
    else()
      file(COPY \"${CMAKE_SOURCE_DIR}/content/fonts/Comfortaa-\${face}.ttf\" DESTINATION \"\${fonts}\")
    endif()
  endforeach()
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(COPY \"${CMAKE_SOURCE_DIR}/content/fonts/OFL.txt\" DESTINATION \"\${fonts}\")
  endif()
")

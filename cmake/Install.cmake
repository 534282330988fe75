# What `cmake --install` puts under the prefix: the game, its settings beside it in
# share/zelk-drift (the game looks there, relative to its own folder), and for a windowed build
# the desktop entry, the icon in the hicolor theme's sizes and the AppStream record.
include(GNUInstallDirs)

install(TARGETS zelk-drift RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/config/zelk-drift.toml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zelk-drift)

# The icon is drawn at build time by a program of this build, so a cross build (whose programs
# do not run here) installs no desktop files.
if(TARGET zelk_sdl AND NOT CMAKE_CROSSCOMPILING)
  set(zelk_app_id com.zelkdrift.game)
  set(zelk_icon_sizes 16 22 24 32 48 64 128 256 512)
  # The icon is drawn by the same code the window sets as its icon.
  add_executable(make-icons ${CMAKE_SOURCE_DIR}/tools/make-icons.cpp)
  target_link_libraries(make-icons PRIVATE zelk_sdl)
  target_include_directories(make-icons SYSTEM PRIVATE ${STB_INCLUDE_DIR})
  set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor)
  set(icon_files)
  foreach(size ${zelk_icon_sizes})
    list(APPEND icon_files ${icon_dir}/${size}x${size}/apps/${zelk_app_id}.png)
  endforeach()
  add_custom_command(OUTPUT ${icon_files}
                     COMMAND make-icons ${icon_dir} ${zelk_icon_sizes}
                     DEPENDS make-icons
                     COMMENT "Drawing the icon in ${zelk_icon_sizes} pixels")
  add_custom_target(icons ALL DEPENDS ${icon_files})

  install(DIRECTORY ${icon_dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/${zelk_app_id}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/${zelk_app_id}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

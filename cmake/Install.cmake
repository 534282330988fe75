# What `cmake --install` puts under the prefix: the game and the leaderboard server, stripped;
# the game's settings beside it in share/zelk-drift (the game looks there, relative to its own
# folder; /etc/zelk-drift/ takes their place when it has a file); their manual pages; the
# licence; and for a windowed build the desktop entry, the icon in the hicolor theme's sizes and
# the AppStream record. cmake/Package.cmake makes a .deb of the same.
include(GNUInstallDirs)

# A distribution ships programs without their debug information (a dev build's names the
# sources); `cmake --install` does so without being asked for --strip.
option(ZELK_INSTALL_STRIP "Strip the programs on install" ON)
if(ZELK_INSTALL_STRIP)
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()

install(TARGETS zelk-drift RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/config/zelk-drift.toml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zelk-drift)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/man/zelk-drift.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelk-drift
        RENAME copyright) # where Debian looks for it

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

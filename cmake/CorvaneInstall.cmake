# The installed tree:
#   bin/corvane
#   lib/corvane/libcorvane_instance_channel.so (Linux: the single-instance socket, loaded after start-up)
#   share/corvane/seed_players.json, share/corvane/icons/<stem>.svg
#   share/applications/corvane.desktop
#   share/icons/hicolor/scalable/apps/corvane.svg, .../256x256/apps/corvane.png
# Only the application is installed; tests and developer tools are not.

install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET corvane_instance_channel)
    install(TARGETS corvane_instance_channel LIBRARY DESTINATION "${CORVANE_MODULE_DESTINATION}")
endif()

set(CORVANE_DATA_DESTINATION "${CMAKE_INSTALL_DATADIR}/corvane")
install(FILES "${PROJECT_SOURCE_DIR}/src/assets/seed_players.json" DESTINATION "${CORVANE_DATA_DESTINATION}")
list(TRANSFORM CORVANE_ICON_STEMS REPLACE "(.+)" "${CORVANE_ASSETS_DIR}/icons/\\1.svg" OUTPUT_VARIABLE _corvane_icon_files)
install(FILES ${_corvane_icon_files} DESTINATION "${CORVANE_DATA_DESTINATION}/icons")

# The desktop's menus: the entry and the application icon in the hicolor
# theme, a scalable drawing and a 256 px picture painted by the program's own
# drawing code.
set(CORVANE_DESKTOP_DIR "${PROJECT_SOURCE_DIR}/src/desktop")
set(CORVANE_APP_ICON_PNG "${CMAKE_BINARY_DIR}/desktop/corvane-256.png")
add_custom_command(OUTPUT "${CORVANE_APP_ICON_PNG}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/desktop"
    COMMAND corvane-app-icon 256 "${CORVANE_APP_ICON_PNG}"
    DEPENDS corvane-app-icon
    COMMENT "Painting the 256 px application icon"
    VERBATIM)
add_custom_target(corvane_app_icon_png ALL DEPENDS "${CORVANE_APP_ICON_PNG}")

install(FILES "${CORVANE_DESKTOP_DIR}/corvane.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CORVANE_DESKTOP_DIR}/corvane.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${CORVANE_APP_ICON_PNG}" RENAME corvane.png
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps")

# The Debian package: cpack -G DEB in the build folder. Its dependencies are
# the Debian packages of the libraries the program links (the Bootstrap Icons
# are copied at build time and need nothing at run time), the Qt platform
# plugins that put a window on a desktop, and the interface font.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR Mervask)
set(CPACK_PACKAGE_CONTACT Mervask)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tênis da ATP e da WTA na área de notificação")
set(CPACK_PACKAGE_DESCRIPTION "Corvane mostra todos os jogos do dia com o placar ao vivo, ponto a ponto,
numa pequena janela que abre pelo ícone da bandeja, e avisa dos jogos dos
jogadores favoritos.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libstdc++6 (>= 11), libgcc-s1 (>= 3.0), libcurl4 (>= 7.66.0), libsimdjson14 (>= 3.0.1), libqt6core6 (>= 6.4.0), libqt6gui6 (>= 6.4.0), libqt6widgets6 (>= 6.4.0), libqt6svg6 (>= 6.4.0), libqt6dbus6 (>= 6.4.0), libqt6network6 (>= 6.4.0), qt6-qpa-plugins (>= 6.4.0)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inter")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

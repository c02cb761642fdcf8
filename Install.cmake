# What `cmake --install` puts in place and `cpack -G DEB` packs: the programs
# in bin/ and the desktop integration (menu entry, icons, AppStream metadata).
# A new program joins by adding its target to glcdterm_installed_programs.
include(GNUInstallDirs)

set(glcdterm_app_id org.glcdterm.glcdterm)
set(glcdterm_installed_programs glcdterm glcdterm-sim glcdterm-picture)

install(TARGETS ${glcdterm_installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
install(FILES ${packaging}/${glcdterm_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${glcdterm_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/${glcdterm_app_id}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 128)
    install(FILES ${packaging}/${glcdterm_app_id}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${glcdterm_app_id}.png)
endforeach()

set(CPACK_PACKAGE_NAME glcdterm)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "glcdterm developers <glcdterm@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Serial terminal for a device with a 128x64 graphic display")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
# The Qt libraries the programs link, and the platform plugins Qt needs to open a window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libqt6core6 (>= ${Qt6_VERSION}), libqt6gui6 (>= ${Qt6_VERSION}), libqt6widgets6 (>= ${Qt6_VERSION}), libqt6dbus6 (>= ${Qt6_VERSION}), libqt6serialport6 (>= ${Qt6_VERSION}), qt6-qpa-plugins")
include(CPack)

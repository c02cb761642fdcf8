# What `cmake --install` puts in place and `cpack -G DEB` packs: the programs
# in bin/ with their man pages and the desktop integration (menu entry, icons,
# AppStream metadata). A new program joins by adding its target to
# glcdterm_installed_programs and its page to packaging/man/.
include(GNUInstallDirs)

set(glcdterm_app_id org.glcdterm.glcdterm)
set(glcdterm_installed_programs glcdterm glcdterm-sim glcdterm-picture glcdterm-send)

install(TARGETS ${glcdterm_installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
# Man pages go compressed, as Debian wants them: no name or time stamp in the
# gzip header, so that the package is the same from every build.
find_program(GLCDTERM_GZIP gzip REQUIRED)
set(glcdterm_man_pages "")
foreach(program ${glcdterm_installed_programs})
    set(page ${packaging}/man/${program}.1)
    set(packed ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${packed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                       COMMAND ${GLCDTERM_GZIP} -9nc ${page} > ${packed}
                       DEPENDS ${page})
    list(APPEND glcdterm_man_pages ${packed})
    install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(glcdterm_man_pages ALL DEPENDS ${glcdterm_man_pages})
install(FILES ${packaging}/${glcdterm_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The release is the project's version, and the programs it provides are the ones installed.
set(glcdterm_provided_binaries "")
foreach(program ${glcdterm_installed_programs})
    string(APPEND glcdterm_provided_binaries "    <binary>${program}</binary>\n")
endforeach()
string(STRIP "${glcdterm_provided_binaries}" glcdterm_provided_binaries)
configure_file(${packaging}/${glcdterm_app_id}.metainfo.xml
               ${PROJECT_BINARY_DIR}/packaging/${glcdterm_app_id}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${glcdterm_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/${glcdterm_app_id}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 128)
    install(FILES ${packaging}/${glcdterm_app_id}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${glcdterm_app_id}.png)
endforeach()

set(CPACK_PACKAGE_NAME glcdterm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "glcdterm developers <glcdterm@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Serial terminal for a device with a 128x64 graphic display")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
# The Qt libraries the programs link, and the platform plugins Qt needs to open a window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libqt6core6 (>= ${Qt6_VERSION}), libqt6gui6 (>= ${Qt6_VERSION}), libqt6widgets6 (>= ${Qt6_VERSION}), libqt6serialport6 (>= ${Qt6_VERSION}), qt6-qpa-plugins")
include(CPack)

# What `cmake --install` puts in place and `cpack -G DEB` packs: the programs
# in bin/ with their man pages and the desktop integration (menu entry, icons,
# AppStream metadata). A new program joins by adding its target to
# glcdterm_installed_programs and its page to packaging/man/.
include(GNUInstallDirs)

set(glcdterm_app_id org.glcdterm.glcdterm)
set(glcdterm_installed_programs glcdterm glcdterm-sim glcdterm-picture glcdterm-send)

install(TARGETS ${glcdterm_installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The Qt setup gives every program a RUNPATH of $ORIGIN, for a bundle of its own
# libraries; installed, they use the system's, and none is shipped beside them.
set_target_properties(${glcdterm_installed_programs} PROPERTIES INSTALL_RPATH "")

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

set(glcdterm_maintainer "glcdterm developers <glcdterm@glcdterm.org>")

# The licence as Debian's copyright file: LICENSE's text, each line indented
# and each empty line a ".", as the machine-readable format wants it.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${licence}")
set(glcdterm_copyright ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*\n(Permission)" "\\1" glcdterm_licence "${licence}")
string(STRIP "${glcdterm_licence}" glcdterm_licence)
string(REPLACE "\n\n" "\n.\n" glcdterm_licence "${glcdterm_licence}")
string(REPLACE "\n" "\n " glcdterm_licence " ${glcdterm_licence}")
configure_file(${packaging}/copyright.in copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian wants the changelog compressed as hard as gzip can, without a time stamp.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND ${CMAKE_COMMAND} -E copy ${packaging}/changelog changelog
                   COMMAND gzip -9nf changelog
                   DEPENDS ${packaging}/changelog VERBATIM)
add_custom_target(glcdterm_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME glcdterm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${glcdterm_maintainer})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Serial terminal for a device with a 128x64 graphic display")
# Lines as Debian shows them, at most 80 characters; "." alone is an empty line.
set(CPACK_PACKAGE_DESCRIPTION [[
A small, fast desktop serial terminal for a device with a 128x64
monochrome graphic display: it finds the serial ports, connects at
115200 baud, sends typed command lines and shows the device's replies
line by line. It draws a 128x64 BMP picture on the device's display,
and fits a picture of any format and size to the display first.
.
Beside the terminal: glcdterm-sim, a simulated device on a virtual port;
glcdterm-picture, which makes any picture into the BMP the terminal
loads; and glcdterm-send, which sends command lines and pictures to the
device from a script and prints its replies.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
# The Qt libraries the programs link, the platform plugins Qt needs to open a
# window, and the font that draws the console's pictures of control characters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libqt6core6 (>= ${Qt6_VERSION}), libqt6gui6 (>= ${Qt6_VERSION}), libqt6widgets6 (>= ${Qt6_VERSION}), libqt6dbus6 (>= ${Qt6_VERSION}), libqt6serialport6 (>= ${Qt6_VERSION}), qt6-qpa-plugins, fonts-freefont-ttf")
include(CPack)

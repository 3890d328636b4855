# Installation and the Debian package: the programs live together in /usr/lib/kelvane (each finds
# libMOR002.so and the others beside it, and `kelvanectl init` copies them from there into a user's
# application folder); /usr/bin holds the launcher and kelvanectl.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(KELVANE_PROGRAM_DIR "lib/kelvane")

install(TARGETS kelvane kelvanectl MORSchedulerController MorGenMsg KVSrvrReStart KelvaneStart dbseed
        RUNTIME DESTINATION "${KELVANE_PROGRAM_DIR}")
install(TARGETS MOR002 LIBRARY DESTINATION "${KELVANE_PROGRAM_DIR}")
install(PROGRAMS data/desktop/kelvane-launch DESTINATION "${CMAKE_INSTALL_BINDIR}")
# Relative links, so that they hold in the package's staging folder and on the installed system alike.
install(CODE [[
    set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
    file(MAKE_DIRECTORY "${bin}")
    file(CREATE_LINK "../lib/kelvane/kelvanectl" "${bin}/kelvanectl" SYMBOLIC)
    file(CREATE_LINK "kelvane-launch" "${bin}/kelvane" SYMBOLIC)
]])

install(FILES data/desktop/kelvane.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES data/icons/kelvane.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES "data/icons/hicolor/${size}x${size}/apps/kelvane.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()

# Manual pages and the Debian changelog compressed the reproducible way (no name, no time stamp).
set(KELVANE_COMPRESSED)
foreach(doc docs/kelvanectl.1 docs/kelvane.1 data/package/changelog)
    get_filename_component(name "${doc}" NAME)
    set(out "${CMAKE_BINARY_DIR}/package/${name}.gz")
    add_custom_command(OUTPUT "${out}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/package"
        COMMAND gzip -9n -c "${CMAKE_SOURCE_DIR}/${doc}" > "${out}"
        DEPENDS "${CMAKE_SOURCE_DIR}/${doc}" VERBATIM)
    list(APPEND KELVANE_COMPRESSED "${out}")
endforeach()
add_custom_target(kelvane_compressed_docs ALL DEPENDS ${KELVANE_COMPRESSED})
install(FILES "${CMAKE_BINARY_DIR}/package/kelvanectl.1.gz" "${CMAKE_BINARY_DIR}/package/kelvane.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(CODE [[
    file(CREATE_LINK "kelvane.1.gz" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/man/man1/kelvane-launch.1.gz" SYMBOLIC)
]])
# A native package: its changelog is changelog.gz.
install(FILES "${CMAKE_BINARY_DIR}/package/changelog.gz" data/package/copyright
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/kelvane")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Kelvane developers")
set(CPACK_PACKAGE_CONTACT "The Kelvane developers <maintainers@users.noreply.c-seed-0e667b0c.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The tools the scheduler hands work to: printing, opening documents, sound, notices, the user's systemd.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, xdg-utils, alsa-utils, libnotify-bin, systemd")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop job scheduler with rich schedules")
# The summary is the synopsis; these lines the extended description (CPack indents them, an empty line
# becomes the paragraph mark).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kelvane starts programs and documents, or runs built-in utilities (restart or
power off the PC, print files, watch files for changes, close running
applications, show a pop-up message), on rich schedules with exclusions,
pre-conditions, time limits, restarts and follow-up programs.

Each user gets an application folder under the XDG data folder on first
start. kelvanectl manages it from the command line, and Kelvane can run as
a systemd user service.")
include(CPack)

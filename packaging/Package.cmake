# What the package holds beside the programs: man pages made from their scdoc sources at build
# time, the bash completion of vantorctl, the AppStream metainfo, the copyright file and the
# changelog; and the Debian package made with CPack from all install rules.
include(GNUInstallDirs)

find_program(VANTOR_SCDOC scdoc REQUIRED)
find_program(VANTOR_GZIP gzip REQUIRED)

set(vantor_package_files)
foreach(page vantor vantorctl)
    set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1.scd)
    set(made ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
    # gzip -n: no name and time stamp in the file, so that builds are the same byte for byte.
    add_custom_command(OUTPUT ${made}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        COMMAND sh -c "\"$1\" < \"$2\" | \"$3\" -9n > \"$4\"" sh ${VANTOR_SCDOC} ${source}
                ${VANTOR_GZIP} ${made}
        DEPENDS ${source}
        COMMENT "Man page ${page}(1)"
        VERBATIM)
    install(FILES ${made} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND vantor_package_files ${made})
endforeach()

set(changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND sh -c "\"$1\" -9n < \"$2\" > \"$3\"" sh ${VANTOR_GZIP}
            ${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
    COMMENT "Package changelog"
    VERBATIM)
list(APPEND vantor_package_files ${changelog})
add_custom_target(vantor_package_files ALL DEPENDS ${vantor_package_files})

install(FILES ${changelog} ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantor)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/vantorctl
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.vantor.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# lintian's overrides name the system's own message spellings, nothing else.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian/vantor
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VENDOR "Vantor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for Corvane gaming mice")
# The extended description, below the summary: CPack indents its lines and marks the empty
# line between the paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vantor edits the buttons, profiles, macros, scripts and sensitivity of
Corvane gaming mice in a window (vantor) and backs up, checks and restores
their memory from scripts (vantorctl).

The package holds both programs, a udev rule that lets the logged-in user
open the mice, man pages, bash completion for vantorctl and AppStream
metadata.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantor developers <vantor@vantor.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vantor.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

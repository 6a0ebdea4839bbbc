# SPDX-License-Identifier: MIT
# What an installation holds beside the programs (license, man pages, bash completion, AppStream
# metadata), and the two Debian packages made from it with CPack:
#     cmake -S . -B build-deb -DKORVA_DEBIAN_PACKAGE=ON ... && cmake --build build-deb && cpack -G DEB
# (scripts/package-deb does exactly that, with Debian's build flags). Every installed file belongs to
# one of two components, one package each:
#   cli  korva-cli: the command line, the sample writer, their man pages and completion; it needs
#        QtCore and SQLCipher only;
#   gui  korva: the window with its desktop entry, icons and AppStream metadata; depends on korva-cli.

option(KORVA_DEBIAN_PACKAGE
       "Lay out the documentation folder as a Debian package wants it (copyright, changelog.gz)" OFF)

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT cli)
  return()
endif()

find_program(KORVA_GZIP gzip REQUIRED)

# Compressed without a time stamp (-n), so that the same sources give the same bytes.
function(korva_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${KORVA_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(components cli)
set(manPages_cli korva-cli.1 korva-sample-db.1)
if(KORVA_BUILD_GUI)
  list(APPEND components gui)
  set(manPages_gui korva.1)
endif()
set(manPages)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/man)
foreach(component IN LISTS components)
  foreach(page IN LISTS manPages_${component})
    set(gz ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
    korva_gzip(${PROJECT_SOURCE_DIR}/docs/man/${page} ${gz})
    list(APPEND manPages ${gz})
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endforeach()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/data/completion/korva-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT cli)

if(KORVA_BUILD_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/data/korva.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT gui)
endif()

# Each package has its own documentation folder (/usr/share/doc/<package>).
set(docFiles_cli ${PROJECT_SOURCE_DIR}/LICENSE)
if(KORVA_DEBIAN_PACKAGE)
  # The license text is the copyright file; the changelog is compressed.
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  korva_gzip(${PROJECT_SOURCE_DIR}/data/debian/changelog ${changelog})
  set(docFiles_cli ${PROJECT_SOURCE_DIR}/data/debian/copyright ${changelog})
endif()
set(docDir_cli ${CMAKE_INSTALL_DATADIR}/doc/korva-cli)
set(docDir_gui ${CMAKE_INSTALL_DATADIR}/doc/korva)
foreach(component IN LISTS components)
  install(FILES ${docFiles_cli} DESTINATION ${docDir_${component}} COMPONENT ${component})
endforeach()
add_custom_target(korva_docs ALL DEPENDS ${manPages} $<$<BOOL:${KORVA_DEBIAN_PACKAGE}>:${changelog}>)

# The Debian packages: korva-cli_<version>_amd64.deb and korva_<version>_amd64.deb.
set(CPACK_PACKAGE_NAME korva)
set(CPACK_PACKAGE_VENDOR "The KORVA authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The KORVA authors <korva@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write the District of Columbia's ACA transmittal files")
# The short description is the summary above; this is the long one.
# Short descriptions are the components' display names; these are the long ones.
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "KORVA reads the 2019 year database of the information-return product
FORMWRIGHT and writes the pipe-delimited transmittal files that the District
of Columbia takes for Forms 1095-B and 1095-C: one file per client and form
family. The year database is only read, never written.
.
This package holds korva-cli, which lists the clients, checks their values
before filing and writes the files, with output for scripts (JSON, TSV, CSV),
and korva-sample-db, which writes synthetic year databases to try it on.
It needs no display.")
set(CPACK_DEBIAN_GUI_DESCRIPTION
    "KORVA reads the 2019 year database of the information-return product
FORMWRIGHT and writes the pipe-delimited transmittal files that the District
of Columbia takes for Forms 1095-B and 1095-C: one file per client and form
family. The year database is only read, never written.
.
This package holds the window, korva, which writes the same bytes as the
command line of package korva-cli.")
set(CPACK_COMPONENT_CLI_DISPLAY_NAME "write the District of Columbia's ACA transmittal files (command line)")
set(CPACK_COMPONENT_GUI_DISPLAY_NAME "write the District of Columbia's ACA transmittal files (window)")
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE korva)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME korva-cli)
set(CPACK_DEBIAN_GUI_PACKAGE_NAME korva)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries from the programs themselves (dpkg-shlibdeps), per package; Qt's platform plugins are
# loaded at run time and are no library dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The engine's symbols say only which functions exist; the programs need SQLCipher 4.6.1's
# behaviour (on Debian 12 from bookworm-backports).
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libsqlcipher1 (>= 4.6.1)")
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "korva-cli (= ${PROJECT_VERSION}), libsqlcipher1 (>= 4.6.1), qt6-qpa-plugins")
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

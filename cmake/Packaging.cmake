# SPDX-License-Identifier: MIT
# What an installation holds beside the programs (license, man pages, bash completion, AppStream
# metadata), and the Debian package made from it with CPack:
#     cmake -S . -B build-deb -DKORVA_DEBIAN_PACKAGE=ON ... && cmake --build build-deb && cpack -G DEB
# (scripts/package-deb does exactly that, with Debian's build flags).

option(KORVA_DEBIAN_PACKAGE
       "Lay out the documentation folder as a Debian package wants it (copyright, changelog.gz)" OFF)

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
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

set(manPages)
foreach(page korva.1 korva-cli.1)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/man)
  korva_gzip(${PROJECT_SOURCE_DIR}/docs/man/${page} ${gz})
  list(APPEND manPages ${gz})
endforeach()
install(FILES ${manPages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/data/completion/korva-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

if(KORVA_BUILD_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/data/korva.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

if(KORVA_DEBIAN_PACKAGE)
  # The license text is the copyright file; the changelog is compressed.
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  korva_gzip(${PROJECT_SOURCE_DIR}/data/debian/changelog ${changelog})
  install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
add_custom_target(korva_docs ALL DEPENDS ${manPages} $<$<BOOL:${KORVA_DEBIAN_PACKAGE}>:${changelog}>)

# The Debian package: korva_<version>_amd64.deb.
set(CPACK_PACKAGE_NAME korva)
set(CPACK_PACKAGE_VENDOR "The KORVA authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The KORVA authors <korva@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write the District of Columbia's ACA transmittal files")
# The short description is the summary above; this is the long one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KORVA reads the 2019 year database of the information-return product
FORMWRIGHT and writes the pipe-delimited transmittal files that the District
of Columbia takes for Forms 1095-B and 1095-C: one file per client and form
family. The year database is only read, never written.
.
It comes as a window (korva) and a command-line twin (korva-cli) that write
the same bytes; korva-cli also lists the clients and checks their values
before filing, with output for scripts (JSON, TSV).")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries from the programs themselves (dpkg-shlibdeps); Qt's platform plugins are loaded at
# run time and are no library dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The engine's symbols say only which functions exist; the program needs SQLCipher 4.6.1's
# behaviour (on Debian 12 from bookworm-backports).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlcipher1 (>= 4.6.1)")
if(KORVA_BUILD_GUI)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

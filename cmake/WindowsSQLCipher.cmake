# SPDX-License-Identifier: MIT
# SQLCipher for the Windows build: the static amalgamation of the MinGW add-on, with LibTomCrypt as
# its crypto provider (KORVA_MINGW_PREFIX comes from the toolchain file).
set(KORVA_MINGW_PREFIX "/opt/korva-mingw" CACHE PATH "The Windows add-on: Qt, SQLCipher, GoogleTest")
find_library(KORVA_SQLCIPHER_LIBRARY NAMES libsqlcipher.a sqlcipher PATHS ${KORVA_MINGW_PREFIX}/lib NO_DEFAULT_PATH REQUIRED)
find_library(KORVA_TOMCRYPT_LIBRARY NAMES libtomcrypt.a tomcrypt PATHS ${KORVA_MINGW_PREFIX}/lib NO_DEFAULT_PATH REQUIRED)
add_library(PkgConfig::SQLCIPHER INTERFACE IMPORTED)
set_target_properties(PkgConfig::SQLCIPHER PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${KORVA_MINGW_PREFIX}/include"
  INTERFACE_COMPILE_DEFINITIONS "SQLITE_HAS_CODEC"
  INTERFACE_LINK_LIBRARIES "${KORVA_SQLCIPHER_LIBRARY};${KORVA_TOMCRYPT_LIBRARY}")

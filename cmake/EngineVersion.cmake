# SPDX-License-Identifier: MIT
# One engine everywhere: SQLCipher 4.6.1 or later. Its header carries the version of the SQLite
# inside it (SQLCipher 4.6.1 is SQLite 3.46.1; Debian 12's own SQLCipher 3.4.1 is SQLite 3.15.2),
# so an older engine is refused here, with the package that brings the right one.
get_target_property(_korva_engine_includes PkgConfig::SQLCIPHER INTERFACE_INCLUDE_DIRECTORIES)
set(KORVA_ENGINE_HEADER "")
foreach(_dir IN LISTS _korva_engine_includes)
  foreach(_name IN ITEMS sqlcipher/sqlite3.h sqlite3.h)
    if(NOT KORVA_ENGINE_HEADER AND EXISTS "${_dir}/${_name}")
      set(KORVA_ENGINE_HEADER "${_dir}/${_name}")
    endif()
  endforeach()
endforeach()
if(NOT KORVA_ENGINE_HEADER)
  message(FATAL_ERROR "The SQLCipher header sqlcipher/sqlite3.h was not found in ${_korva_engine_includes}")
endif()
file(STRINGS "${KORVA_ENGINE_HEADER}" _korva_engine_line REGEX "^#define SQLITE_VERSION_NUMBER +[0-9]+")
string(REGEX MATCH "[0-9]+$" _korva_engine_number "${_korva_engine_line}")
if(NOT _korva_engine_number OR _korva_engine_number LESS 3046001)
  file(STRINGS "${KORVA_ENGINE_HEADER}" _korva_engine_text REGEX "^#define SQLITE_VERSION +\"")
  string(REGEX MATCH "[0-9][0-9.]*" _korva_engine_text "${_korva_engine_text}")
  message(FATAL_ERROR "KORVA needs SQLCipher 4.6.1 or later (SQLite 3.46.1 inside); ${KORVA_ENGINE_HEADER} is "
                      "an older engine (SQLite ${_korva_engine_text}). On Debian 12 install libsqlcipher-dev "
                      "from Debian's bookworm-backports (scripts/setup does it): "
                      "apt-get install -t bookworm-backports libsqlcipher-dev sqlcipher. On Debian 13 install "
                      "libsqlcipher-dev. For Windows, the toolchain add-on 2 or later (../shared/windows).")
endif()
message(STATUS "Database engine: SQLCipher with SQLite ${_korva_engine_number} (${KORVA_ENGINE_HEADER})")

// SPDX-License-Identifier: MIT
#pragma once

// The engine's own file system layer with one change: it never creates a write-ahead log. A year
// database in WAL mode that no program has open has no "-wal" beside it; reading it, the engine
// would create "-wal" and "-shm" files, which stay after a read-only connection closes (and in a
// read-only folder it could not be opened at all). Through this layer such a file fails to open
// and nothing is created: the folder looks the same after KORVA as before. While the product
// has the database open in WAL mode its log exists, and the engine reads through it.

namespace korva::sqlite {

// The layer's name for sqlite3_open_v2, registered at the first call.
const char* NoLogVfsName();

// Whether a write-ahead log was refused on this thread since the last ask; asking clears it.
bool TakeRefusedLog() noexcept;

} // namespace korva::sqlite

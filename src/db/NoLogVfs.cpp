// SPDX-License-Identifier: MIT
#include "db/NoLogVfs.h"

#include <sqlcipher/sqlite3.h>

namespace korva::sqlite {

namespace {

thread_local bool t_refusedLog = false;

sqlite3_vfs* g_base = nullptr;

// Files are the engine's own (same size, same methods): only the decision to open one differs.
// A log that exists is the product's, open now: its last commits are in it, and the engine reads
// them with it (the product keeps its "-shm" beside it while it runs). A log that does not exist
// would be created by us.
int openNoLog(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    (void)vfs;
    if ((flags & SQLITE_OPEN_WAL) != 0) {
        // The engine's "exists" is false for an empty file, and a log is empty after a checkpoint.
        int exists = 0;
        if (!name || g_base->xAccess(g_base, name, SQLITE_ACCESS_READ, &exists) != SQLITE_OK || !exists) {
            t_refusedLog = true;
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
    }
    return g_base->xOpen(g_base, name, file, flags, outFlags);
}

sqlite3_vfs* registeredVfs()
{
    static sqlite3_vfs* const vfs = []() -> sqlite3_vfs* {
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base)
            return nullptr;
        // A copy of the default layer: its other methods receive this copy and find their own
        // data in pAppData, which is copied with it.
        static sqlite3_vfs noLog = *g_base;
        noLog.zName = "korva-nolog";
        noLog.pNext = nullptr;
        noLog.xOpen = openNoLog;
        return sqlite3_vfs_register(&noLog, 0) == SQLITE_OK ? &noLog : nullptr;
    }();
    return vfs;
}

} // namespace

const char* NoLogVfsName()
{
    const sqlite3_vfs* vfs = registeredVfs();
    return vfs ? vfs->zName : nullptr;
}

bool TakeRefusedLog() noexcept
{
    const bool refused = t_refusedLog;
    t_refusedLog = false;
    return refused;
}

} // namespace korva::sqlite

// SPDX-License-Identifier: MIT
#pragma once

// The door to unencrypted images, for the fuzzers and the tests only: the year database's own
// reading code then opens a plain SQLite file without a key (an encrypted page fails its check at
// any change, so damaged images are made and read plain).

#include "db/YearDatabase.h"

namespace korva {

struct PlainImageAccess {
    static void allow(YearDatabase& db) { db.m_plainImage = true; }
};

} // namespace korva

// SPDX-License-Identifier: MIT
#pragma once

// What assistive technology hears of KORVA's windows: a top-level window of ours is a window
// (Qt would call a plain widget window a client area, which screen readers show as a filler).

namespace korva {

// Installs the roles once per process; later calls do nothing. Nothing where Qt is built without
// accessibility.
void InstallWindowRoles();

} // namespace korva

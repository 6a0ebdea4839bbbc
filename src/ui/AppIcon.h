// SPDX-License-Identifier: MIT
#pragma once

// The application icon: every size rendered from data/icons/korva.svg, built into the program.

#include <QIcon>

namespace korva {

QIcon ApplicationIcon();

} // namespace korva

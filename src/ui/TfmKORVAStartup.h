// SPDX-License-Identifier: MIT
#pragma once

// The borderless splash window "Initializing..." shown while the main window is built. It frees
// itself when closed, and fmKORVAStartup then no longer refers to it.

#include <QFrame>

namespace korva {

class TfmKORVAStartup : public QFrame {
public:
    TfmKORVAStartup();
    ~TfmKORVAStartup() override;
};

extern TfmKORVAStartup* fmKORVAStartup;

// Creates the splash window, shows it and paints it at once.
TfmKORVAStartup* ShowStartup();

} // namespace korva

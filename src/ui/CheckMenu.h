// SPDX-License-Identifier: MIT
#pragma once

// "Check ticked clients..." on the client list: its context menu and Ctrl+K check the ticked
// clients of the chosen family and open the findings window. The check reads the year database
// through queries of its own and leaves the window, its controls and its run as they are.

class QAction;

namespace korva {

class FindingsWindow;
class TfmKORVAMain;
class WindowDialogs;

// Adds the context menu and the shortcut to the window's client list.
QAction* InstallCheckMenu(TfmKORVAMain& window, WindowDialogs& dialogs);

// The command itself: the findings window it opened, or null when nothing was checked (no client
// ticked, a run under way). Errors reach the caller.
FindingsWindow* CheckTickedClients(TfmKORVAMain& window, WindowDialogs& dialogs);

} // namespace korva

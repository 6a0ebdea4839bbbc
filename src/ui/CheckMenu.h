// SPDX-License-Identifier: MIT
#pragma once

// "Check ticked clients..." on the client list: its context menu and Ctrl+K check the ticked
// clients of the chosen family and open the findings window. The check reads the year database
// through queries of its own and leaves the window, its controls and its run as they are.
// "Check a transmittal file..." beside it (Ctrl+Shift+K) checks a file written before, chosen in
// a file dialog, and shows its findings in the same window; no year database is needed.

class QAction;

namespace korva {

class FindingsWindow;
class TfmKORVAMain;
class WindowDialogs;

// Adds the context menu and the shortcuts to the window's client list; returns the check of the
// ticked clients (the check button's action).
QAction* InstallCheckMenu(TfmKORVAMain& window, WindowDialogs& dialogs);

// The command itself: the findings window it opened, or null when nothing was checked (no client
// ticked, a run under way). Errors reach the caller.
FindingsWindow* CheckTickedClients(TfmKORVAMain& window, WindowDialogs& dialogs);

// The file check: asks for the file through the dialogs; the findings window it opened, or null
// when nothing was checked (cancelled, a run under way). A file that cannot be read is an error
// for the caller.
FindingsWindow* CheckTransmittalFile(TfmKORVAMain& window, WindowDialogs& dialogs);

} // namespace korva

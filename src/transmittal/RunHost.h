// SPDX-License-Identifier: MIT
#pragma once

// What a transmittal run tells the program that hosts it. The run reports what happened (the run
// started, a client started with its form count, a form was written, a file was saved at a path,
// the run ended); each host decides what that means for it. The window turns the events into its
// status pane, record total, meter, inputs and success message; korva-cli into its progress on
// standard error and the saved paths on standard output; the tests record them in order.
//
// Who calls whom:   host (window, korva-cli) -> WriteTransmittals -> ClientLines (one client's
// lines, also used by the pre-filing check) -> the family's layouts -> the query component.
// Events flow back up only through this interface; the core never touches a widget.

#include <string>
#include <string_view>

namespace korva {

class Dialogs;

// Stopped: the host asked to stop between clients; the files saved before stay.
enum class RunEnd { Completed, Stopped, Failed };

class RunHost {
public:
    virtual ~RunHost() = default;

    // The dialogs of the run's own errors (ErrorAbort for a client that is not found).
    virtual Dialogs& dialogs() = 0;

    // Before the first client: the window lets pending events through once, then disables its
    // inputs (and refuses to close) until runEnded.
    virtual void runStarted() = 0;
    // A checked client's forms are open: forms I lines will follow its T line.
    virtual void clientStarted(const std::string& clientId, int forms) = 0;
    // One I line is done.
    virtual void formWritten() = 0;
    // The bytes of the current client's file, in order, as they go into it (korva-cli counts and
    // hashes them for its report: a file is never read back by its name, which might lead to
    // another file by then). Nothing by default.
    virtual void fileBytes(std::string_view bytes) { (void)bytes; }
    // The client's file is complete at this path. The run goes on to the next client only when
    // this returns (the window's success message is modal).
    virtual void fileSaved(const std::string& path) = 0;
    // Something the user should know that is no error (a temporary file left by an earlier run
    // that was ended by force was removed). Nothing by default.
    virtual void notice(const std::string& text) { (void)text; }
    // Asked before each client is begun: true ends the run there, with the files saved so far
    // kept and the client's file never begun. A host asks for it while the run waits on it (a
    // question during the window's repaint, a signal handler's flag).
    virtual bool stopRequested() { return false; }
    // Always the last event, after the last file or at the first error (the error then passes
    // on to the host's caller); the queries are closed already.
    virtual void runEnded(RunEnd how) = 0;
};

} // namespace korva

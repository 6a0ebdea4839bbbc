// SPDX-License-Identifier: MIT
#pragma once

// The transmittal file of one client and form family: its name, and the atomic save of its lines.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

namespace platform {
class Folder;
}

// The finished lines of the file being built, T line first, without their line ends.
using Lines = std::vector<std::string>;

// Client id, "_", "2019", "_", form text ("1095B" / "1095C"), "_", "DC", ".txt".
std::string TransmittalFileName(std::string_view clientId, std::string_view formText);

// Why the run refuses to write a file for this client id, or empty when it writes one. The id
// becomes the first part of a file name inside the chosen folder: it must not name another
// folder, leave the folder, or hold a character that no file name may hold, and the whole name
// must be one that this system keeps as it is. The run ends with "Client <id> cannot be written: "
// and this reason before it reads the client; the pre-filing check reports it as an error.
std::string ClientIdRefusal(std::string_view clientId, std::string_view formText);

// The folder text of a chosen folder: the path with the platform's folder separator at its end
// ("\" on Windows, "/" elsewhere). An empty folder is refused.
std::string FolderText(std::string_view folder);

// Saves the lines as folder text + TransmittalFileName, each line followed by CR LF, the bytes
// exactly as held, through the platform's durable save (platform::DurableFile): written only inside
// the folder, never through a link; atomic, so that a failure leaves an existing file as it was and
// no partial file; synced before success is reported. On success empties the lines and returns
// the full path (the host tells the user). On failure throws KorvaError naming the full path and
// the system's reason, and the lines are kept. The run streams its lines through
// TransmittalFileWriter instead; this whole-lines form is kept for the tests.
std::string SaveTransmittalFile(const std::string& folderText, std::string_view clientId, std::string_view formText,
                                Lines& lines);

// The same save, fed line by line as the lines are built, so that no file is ever held whole in
// memory: each line (with its CR LF) goes into the durable save's temporary file in the folder;
// commit() publishes the file and returns its path. Until then the target is untouched, and a
// writer destroyed without commit() (an error while reading) removes its temporary file and
// leaves nothing behind. Errors are KorvaError naming the full path, as above.
class TransmittalFileWriter {
public:
    TransmittalFileWriter(const std::string& folderText, std::string_view clientId, std::string_view formText);
    // The same in a folder that the run holds open from its first file to its last.
    TransmittalFileWriter(platform::Folder& folder, std::string_view clientId, std::string_view formText);
    ~TransmittalFileWriter();
    TransmittalFileWriter(const TransmittalFileWriter&) = delete;
    TransmittalFileWriter& operator=(const TransmittalFileWriter&) = delete;

    void addLine(std::string_view line);
    std::string commit();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace korva

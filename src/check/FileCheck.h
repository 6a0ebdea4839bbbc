// SPDX-License-Identifier: MIT
#pragma once

// The pre-filing check of transmittal files already written (by KORVA, earlier, or by another
// program): each file is read back line by line (TransmittalFileReader, in bounded memory), what
// does not follow the layouts is reported line by line, and every line that does goes through
// the same ClientCheck as the lines the run builds, so that a file and the database it was
// written from give the same findings. The rules on the year database are not run.

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/CheckRun.h"
#include "check/Finding.h"
#include "check/TransmittalFileReader.h"
#include "db/Schema.h"

namespace korva {

// What a file's name says: the client id and the family of "<id>_2019_1095B_DC.txt" or
// "<id>_2019_1095C_DC.txt" (the names the run gives); nothing for any other name.
struct TransmittalFileNameParts {
    std::string clientId;
    Family family = Family::B1095;
};
std::optional<TransmittalFileNameParts> ParseTransmittalFileName(std::string_view fileName);

struct FileCheckOptions {
    std::size_t maxLineBytes = TransmittalFileReader::kMaxLineBytes;
    bool keepLines = true; // each finding keeps its line (for the findings window)
};

// Checks the file read from `in`, whose path (as given) names it in the findings; appends its
// findings in line order. Never throws for what the bytes hold; a read error of the stream is
// the caller's to find (in.bad()).
CheckedFile CheckTransmittalStream(std::istream& in, const std::string& path, std::vector<Finding>& findings,
                                   const FileCheckOptions& options = {});

// Opens and checks the files in the order given. A file that cannot be opened or read ends the
// check with a KorvaError naming its path: the check could not run.
CheckResult CheckTransmittalFiles(const std::vector<std::string>& paths, const FileCheckOptions& options = {});

} // namespace korva

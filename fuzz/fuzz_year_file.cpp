// SPDX-License-Identifier: MIT
// Damaged year database files through the list and the run: any image must give the list and the
// files, or a clear error (KorvaError, or the silent abort after an error dialog); never a crash,
// a hang, an exception of another kind, or a file outside the output folder. Images are plain
// SQLite files (an encrypted page fails its check at any change), read through the same code.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "db/YearQueries.h"
#include "transmittal/ClientList.h"
#include "transmittal/TransmittalFile.h"
#include "transmittal/TransmittalRun.h"
#include "util/Errors.h"

namespace {

namespace fs = std::filesystem;

// At most this many clients per family are written, so that one input stays quick.
constexpr std::size_t kMaxClients = 4;

void listAndRun(korva::YearDatabase& db, korva::Family family, const fs::path& out)
{
    korva::YearQueries queries(db);
    std::vector<korva::ClientItem> items;
    for (const auto& entry : korva::ListClients(db, queries.ABSQuery1, korva::NamesOf(family).masterPrefix)) {
        if (items.size() < kMaxClients)
            items.push_back({entry.id, true});
    }
    korva::fuzz::QuietHost host;
    korva::WriteTransmittals(db, queries, host, family, items, korva::FolderText(out.string()));
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every line ends in CR LF and "|", and holds no other line break, quote, blank run or a to z.
void checkLines(const std::string& bytes)
{
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = bytes.substr(start, end - start);
        require(line.ends_with("|"));
        require(line.find_first_of("\r\n\"abcdefghijklmnopqrstuvwxyz") == std::string::npos);
        require(line.find("  ") == std::string::npos);
    }
    require(start == bytes.size() && start > 0);
}

// Everything written is a transmittal file of well-formed lines, directly in the output folder.
void checkOutput(const fs::path& out)
{
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        const bool transmittal = name.ends_with("_2019_1095C_DC.txt") || name.ends_with("_2019_1095B_DC.txt");
        require(entry.path().parent_path() == out && entry.is_regular_file() && transmittal);
        checkLines(bytesOf(entry.path()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path scratch = korva::fuzz::FreshScratch();
    const fs::path image = scratch / "FW2019.abs";
    {
        std::ofstream file(image, std::ios::binary);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (korva::Family family : {korva::Family::C1095, korva::Family::B1095}) {
        korva::YearDatabase db;
        korva::PlainImageAccess::allow(db);
        db.setFileName(image.string());
        try {
            listAndRun(db, family, scratch / "out");
        } catch (const korva::KorvaError&) {
        } catch (const korva::SilentAbort&) {
        }
    }
    checkOutput(scratch / "out");
    // Reading never changes the file.
    require(bytesOf(image) == std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

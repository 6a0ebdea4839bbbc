// SPDX-License-Identifier: MIT
// A big client's file goes to the disk in pieces: the bytes must come out exactly as held,
// wherever a line meets the edge of a piece.
#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"
#include "transmittal/TransmittalFile.h"

using namespace korva;
using korva::test::ReadFileBytes;
using korva::test::TempDir;

namespace {

std::string heldBytes(const Lines& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Lines of the given lengths, each of its own letter, so that a line out of place shows.
Lines linesOf(std::initializer_list<std::size_t> lengths, std::size_t repeat = 1)
{
    Lines lines;
    char letter = 'A';
    for (std::size_t r = 0; r < repeat; ++r) {
        for (std::size_t length : lengths) {
            lines.emplace_back(length, letter);
            letter = letter == 'Z' ? 'A' : static_cast<char>(letter + 1);
        }
    }
    return lines;
}

} // namespace

TEST(LargeSave, BytesComeOutAsHeldAcrossPieces)
{
    constexpr std::size_t kPiece = std::size_t{256} * 1024;
    struct Case {
        const char* name;
        Lines lines;
    };
    const Case cases[] = {
        {"many lines over several pieces", linesOf({700, 1, 0, 1333}, 700)},
        {"a line longer than a piece between short ones", linesOf({10, 3 * kPiece + 7, 20, kPiece - 2, 5})},
        {"lines that fill a piece exactly", linesOf({kPiece - 2, kPiece - 2, kPiece - 3, 0})},
        {"no lines", Lines{}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        Lines lines = c.lines;
        const std::string path = SaveTransmittalFile(FolderText(dir.path().string()), "100", "1095C", lines);
        EXPECT_EQ(ReadFileBytes(path), heldBytes(c.lines)) << c.name;
    }
}

// SPDX-License-Identifier: MIT
#pragma once

// A transmittal file read back line by line, in bounded memory: the bytes come through a buffer of
// fixed size, and a line is kept up to a cap (no line of the layouts comes near it); the rest of a
// longer line is counted and passed over. Whatever the bytes, every line comes out with how it
// ended, so that the file check can say what is wrong with it.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct FileLine {
    enum class End {
        CrLf, // as the run ends every line
        Lf,   // a line feed without its carriage return
        None, // the file's last line, with no line end at all
    };

    int number = 0;          // from 1
    std::string_view text;   // the line without its line end; cut at the cap when tooLong
    std::int64_t length = 0; // the whole line's length in bytes, its line end not counted
    End end = End::CrLf;
    bool tooLong = false; // longer than the cap: text holds its first cap bytes only
};

class TransmittalFileReader {
public:
    // 1 MiB: a 1095-C I line with a hundred covered individuals is under 20 KB.
    static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

    explicit TransmittalFileReader(std::istream& in, std::size_t maxLineBytes = kMaxLineBytes);

    // The next line; false at the end of the file. The line's text stays valid until the next
    // call. A read error of the stream is the caller's to find (the stream's bad()).
    bool next(FileLine& line);
    // The bytes read so far: after the last line, the file's size.
    std::int64_t bytesRead() const { return m_bytesRead; }

private:
    bool fill();

    std::istream& m_in;
    std::size_t m_max;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::string m_line;
    std::int64_t m_bytesRead = 0;
    int m_number = 0;
};

} // namespace korva

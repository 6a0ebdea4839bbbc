// SPDX-License-Identifier: MIT
#include "check/TransmittalFileReader.h"

#include <cstring>

namespace korva {

namespace {
constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;
}

TransmittalFileReader::TransmittalFileReader(std::istream& in, std::size_t maxLineBytes)
    : m_in(in)
    , m_max(maxLineBytes)
    , m_buffer(kBufferBytes)
{}

bool TransmittalFileReader::fill()
{
    if (!m_in.good())
        return false;
    m_in.read(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_pos = 0;
    m_end = static_cast<std::size_t>(m_in.gcount());
    m_bytesRead += static_cast<std::int64_t>(m_end);
    return m_end > 0;
}

bool TransmittalFileReader::next(FileLine& line)
{
    m_line.clear();
    std::int64_t length = 0; // the line's bytes so far, a carriage return before the feed included
    char last = 0;           // the line's last byte so far
    bool any = false;
    for (;;) {
        if (m_pos == m_end && !fill()) {
            if (!any)
                return false;
            line.end = FileLine::End::None;
            break;
        }
        any = true;
        const char* start = m_buffer.data() + m_pos;
        const std::size_t available = m_end - m_pos;
        const auto* feed = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t take = feed ? static_cast<std::size_t>(feed - start) : available;
        if (m_line.size() < m_max)
            m_line.append(start, std::min(take, m_max - m_line.size()));
        if (take > 0)
            last = start[take - 1];
        length += static_cast<std::int64_t>(take);
        m_pos += take;
        if (feed) {
            ++m_pos; // past the line feed
            line.end = last == '\r' ? FileLine::End::CrLf : FileLine::End::Lf;
            break;
        }
    }
    if (line.end == FileLine::End::CrLf) {
        --length;
        if (m_line.size() > static_cast<std::size_t>(length))
            m_line.pop_back();
    }
    line.number = ++m_number;
    line.length = length;
    line.tooLong = static_cast<std::uint64_t>(length) > m_max;
    line.text = m_line;
    return true;
}

} // namespace korva

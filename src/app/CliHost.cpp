// SPDX-License-Identifier: MIT
#include "app/CliHost.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "transmittal/TransmittalFile.h"
#include "util/Errors.h"

namespace korva {

namespace {
constexpr int kBarWidth = 30;
}

void WriteStdout(std::string_view bytes)
{
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (!written || std::fflush(stdout) != 0 || std::ferror(stdout))
        throw KorvaError(std::string("cannot write to standard output: ") +
                         (errno != 0 ? std::strerror(errno) : "write failed"));
}

void WriteError(std::string_view text)
{
    std::string line = "korva-cli: ";
    line.append(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

CliHost::CliHost(bool progressBar)
    : m_progressBar(progressBar)
{}

void CliHost::setStatus(const std::string& text)
{
    endBar();
    m_status = text;
    if (text.empty())
        return;
    if (m_progressBar) {
        m_total = m_recordTotal;
        m_completed = 0;
        drawBar();
        return;
    }
    const std::string line =
        text + " (" + std::to_string(m_recordTotal) + (m_recordTotal == 1 ? " form)\n" : " forms)\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void CliHost::setMeter(int total, int completed)
{
    m_total = total;
    m_completed = completed;
    if (m_barShown && percent() != m_drawnPercent)
        drawBar();
}

void CliHost::stepMeter()
{
    m_completed = std::min(m_completed + 1, std::max(m_total, 0));
    if (m_barShown && percent() != m_drawnPercent)
        drawBar();
}

int CliHost::percent() const
{
    const long long total = std::max(m_total, 1);
    return static_cast<int>(std::clamp<long long>(m_completed * 100LL / total, 0, 100));
}

void CliHost::drawBar()
{
    m_drawnPercent = percent();
    const int filled = m_drawnPercent * kBarWidth / 100;
    std::string line = "\r" + m_status + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " +
                       std::to_string(m_drawnPercent) + "%";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    m_barShown = true;
}

void CliHost::endBar()
{
    if (!m_barShown)
        return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    m_barShown = false;
}

int CliHost::messageBox(const std::string& text, const std::string& title, unsigned)
{
    endBar();
    if (title == kSuccessCaption)
        WriteStdout(text + "\n");
    else
        WriteError(text);
    return IdOk;
}

void CliHost::error(const std::string& text)
{
    endBar();
    WriteError(text);
}

} // namespace korva

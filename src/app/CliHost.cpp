// SPDX-License-Identifier: MIT
#include "app/CliHost.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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

void CliHost::clientStarted(const std::string& clientId, int forms)
{
    endBar();
    m_status = "WORKING ON " + clientId;
    m_total = forms;
    m_completed = 0;
    if (m_progressBar) {
        drawBar();
        return;
    }
    const std::string line = m_status + " (" + std::to_string(forms) + (forms == 1 ? " form)\n" : " forms)\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void CliHost::formWritten()
{
    m_completed = std::min(m_completed + 1, std::max(m_total, 0));
    if (m_barShown && percent() != m_drawnPercent)
        drawBar();
}

void CliHost::fileSaved(const std::string& path)
{
    endBar();
    WriteStdout(path + "\n");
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

int CliHost::messageBox(const std::string& text, const std::string&, unsigned)
{
    endBar();
    WriteError(text);
    return IdOk;
}

void CliHost::error(const std::string& text)
{
    endBar();
    WriteError(text);
}

} // namespace korva

// SPDX-License-Identifier: MIT
#include "app/CliHost.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "db/YearQueries.h"
#include "platform/Platform.h"
#include "util/Errors.h"
#include "util/Escape.h"
#include "util/JsonText.h"

namespace korva {

namespace {

constexpr int kBarWidth = 30;

void writeStderr(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

std::string DatabasePath(const std::string& given)
{
    if (!given.empty())
        return given;
    platform::RememberedPath remembered = platform::ReadRememberedPath();
    if (!remembered.unreadable.empty())
        throw KorvaError("no year database given (--database FILE), and " + remembered.unreadable);
    if (remembered.path.empty())
        throw KorvaError("no year database given (--database FILE) and FORMWRIGHT remembers none (looked in " +
                         platform::RememberedPathLocation() + ")");
    return remembered.path;
}

void WriteStdout(std::string_view bytes)
{
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (!written || std::fflush(stdout) != 0 || std::ferror(stdout))
        throw KorvaError(std::string("cannot write to standard output: ") +
                         (errno != 0 ? std::strerror(errno) : "write failed"));
}

// Many of the core's messages are written for a dialog ("Client 999 not found."); on the command
// line every message takes korva-cli's style: lower case (a leading capital of an ordinary word
// only, never of a name such as "SQLCipher" or "DC"), no closing full stop.
void WriteError(std::string_view text)
{
    std::string line = "korva-cli: ";
    std::string_view message = text;
    if (!message.empty() && message.back() == '.' && !message.ends_with("..."))
        message.remove_suffix(1);
    const std::size_t start = line.size();
    line.append(message);
    if (message.size() > 1 && message[0] >= 'A' && message[0] <= 'Z' && message[1] >= 'a' && message[1] <= 'z')
        line[start] = static_cast<char>(message[0] - 'A' + 'a');
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::vector<ClientListEntry> ListedClients(YearDatabase& db, YearQueries& queries, Family family)
{
    std::vector<std::string> skipped;
    std::vector<ClientListEntry> entries = ListClients(db, queries.ABSQuery1, NamesOf(family).masterPrefix, &skipped);
    for (const std::string& why : skipped)
        WriteError(why);
    return entries;
}

CliHost::CliHost(Settings settings)
    : m_settings(settings)
    , m_started(std::chrono::steady_clock::now())
{}

void CliHost::clientStarted(const std::string& clientId, int forms)
{
    endBar();
    ++m_index;
    m_fileBytes = 0;
    m_sha256.reset();
    m_client = clientId;
    m_status = "client " + std::to_string(m_index) + (m_settings.clientsAtMost ? " of at most " : " of ") +
               std::to_string(std::max(m_settings.clients, m_index)) + ": WORKING ON " + EscapeControlBytes(clientId);
    m_total = forms;
    m_completed = 0;
    if (m_settings.quiet)
        return;
    if (m_settings.progressBar) {
        drawBar();
        return;
    }
    writeStderr(m_status + " (" + std::to_string(forms) + (forms == 1 ? " form)\n" : " forms)\n"));
}

void CliHost::formWritten()
{
    m_completed = std::min(m_completed + 1, std::max(m_total, 0));
    if (m_barShown && percent() != m_drawnPercent)
        drawBar();
}

// The file's bytes as they go into it: its size and, for the JSON report, its SHA-256.
void CliHost::fileBytes(std::string_view bytes)
{
    m_fileBytes += bytes.size();
    if (m_settings.json)
        m_sha256.add(bytes);
}

void CliHost::fileSaved(const std::string& path)
{
    endBar();
    WrittenFile file{path, m_client, m_total, m_fileBytes, {}};
    if (m_settings.json)
        file.sha256 = m_sha256.hexDigest();
    m_sha256.reset();
    m_fileBytes = 0;
    m_written.push_back(std::move(file));
    if (!m_settings.json)
        WriteStdout(path + "\n");
}

// Said even when quiet: a file in the user's folder was removed.
void CliHost::notice(const std::string& text)
{
    endBar();
    WriteError(text);
}

void CliHost::printSummary() const
{
    if (m_settings.quiet)
        return;
    long long forms = 0;
    std::uint64_t bytes = 0;
    for (const WrittenFile& file : m_written) {
        forms += file.forms;
        bytes += file.bytes;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    char text[200];
    std::snprintf(text, sizeof text, "wrote %zu %s for %d %s: %lld %s, %llu bytes in %.2f s", m_written.size(),
                  m_written.size() == 1 ? "file" : "files", m_index, m_index == 1 ? "client" : "clients", forms,
                  forms == 1 ? "form" : "forms", static_cast<unsigned long long>(bytes), seconds);
    WriteError(text);
}

void CliHost::printJson() const
{
    std::string out = "{\"files\": [";
    for (std::size_t i = 0; i < m_written.size(); ++i) {
        const WrittenFile& file = m_written[i];
        out += i == 0 ? "\n" : ",\n";
        out += "  {\"path\": " + JsonFromPath(file.path) + ", \"client\": " + JsonFromWindows1252(file.client) +
               ", \"forms\": " + std::to_string(file.forms) + ", \"bytes\": " + std::to_string(file.bytes) +
               ", \"sha256\": \"" + file.sha256 + "\"}";
    }
    out += m_written.empty() ? "]}\n" : "\n]}\n";
    WriteStdout(out);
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

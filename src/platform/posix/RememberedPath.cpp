// SPDX-License-Identifier: MIT
// The remembered path on POSIX systems: key FW2019 in the [General] section of
// $XDG_CONFIG_HOME/FORMWRIGHT/DATABASE.conf, read by our own small reader. The value is taken as
// written up to the end of its line, so that ',' and ';' in a path stay what they are; the escapes
// that Qt's settings writer puts in are read as Qt reads them, any other backslash stays.

#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/Errors.h"
#include "util/Text.h"
#include "util/Utf8.h"

namespace korva::platform {

namespace {

constexpr const char* kKey = "FW2019";
constexpr off_t kMaxSettingsBytes = off_t{64} * 1024; // a settings file of one key is a few hundred bytes

std::string configFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : "";
    }
    return std::string(home) + "/.config";
}

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isGeneral(std::string_view section)
{
    constexpr std::string_view kGeneral = "general";
    if (section.size() != kGeneral.size())
        return false;
    for (std::size_t i = 0; i < section.size(); ++i)
        if (LowerAZ(section[i]) != kGeneral[i])
            return false;
    return true;
}

int digitOf(char c, int base)
{
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : 99;
    return d < base ? d : -1;
}

// The value with the escapes Qt's settings writer puts in (\\ \" \t \n ... \x1b, \0 for a NUL), as
// Qt reads them. Any other backslash is the path's own, as a person writes it ("c:\data" on a
// mounted share): Qt never writes a backslash that starts no escape, so both read the same.
std::string unescaped(std::string_view raw)
{
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\' || i + 1 == raw.size()) {
            text.push_back(c);
            continue;
        }
        const char next = raw[i + 1];
        const std::string_view plain = "\\\"'?";
        const std::string_view named = "abfnrtv";
        const std::string_view controls = "\a\b\f\n\r\t\v";
        if (plain.find(next) != std::string_view::npos) {
            text.push_back(next);
            ++i;
        } else if (const std::size_t k = named.find(next); k != std::string_view::npos) {
            text.push_back(controls[k]);
            ++i;
        } else if ((next == 'x' && i + 2 < raw.size() && digitOf(raw[i + 2], 16) >= 0) || digitOf(next, 8) >= 0) {
            const int base = next == 'x' ? 16 : 8;
            std::size_t j = i + (base == 16 ? 2 : 1);
            unsigned long code = 0;
            for (; j < raw.size() && digitOf(raw[j], base) >= 0 && code <= 0x10FFFF; ++j)
                code = code * static_cast<unsigned long>(base) + static_cast<unsigned long>(digitOf(raw[j], base));
            AppendUtf8(text, static_cast<char32_t>(std::min(code, 0x10FFFFul))); // a settings file is UTF-8
            i = j - 1;
        } else {
            text.push_back(c);
        }
    }
    return text;
}

std::string valueOf(std::string_view raw, const std::string& location)
{
    if (raw.starts_with("@Variant(") || raw.starts_with("@ByteArray("))
        throw KorvaError(std::string("The remembered database path (") + kKey + " in " + location +
                         ") is not a single text");
    // Qt doubles an "@" that begins a text, so that it cannot be read as one of its types.
    if (raw.starts_with("@@"))
        raw.remove_prefix(1);
    const bool quoted = raw.size() >= 2 && raw.front() == '"' && raw.back() == '"';
    std::string value = unescaped(quoted ? raw.substr(1, raw.size() - 2) : raw);
    const std::size_t nul = value.find('\0');
    if (nul != std::string::npos)
        value.resize(nul);
    return value;
}

// The last FW2019 line of the general section (keys before any section belong to it).
std::string findValue(std::string_view text, const std::string& location)
{
    bool general = true;
    std::string value;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            general = isGeneral(line.substr(1, line.find(']') - 1));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (general && equals != std::string_view::npos && trimmed(line.substr(0, equals)) == kKey)
            value = valueOf(trimmed(line.substr(equals + 1)), location);
    }
    return value;
}

std::string systemReason(int error) { return std::generic_category().message(error); }

} // namespace

std::string RememberedPathLocation() { return configFolder() + "/FORMWRIGHT/DATABASE.conf"; }

// Never opened blocking, never read whole unless small: a FIFO, a device, a folder or a huge file
// at that name counts as no remembered path, and the reason is given for hosts that show it.
RememberedPath ReadRememberedPath()
{
    const std::string location = RememberedPathLocation();
    const auto unreadable = [&](const std::string& why) {
        return RememberedPath{{}, "the settings file " + location + " " + why};
    };
    struct stat st {};
    if (::stat(location.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? RememberedPath{}
                                                   : unreadable("cannot be read: " + systemReason(errno));
    if (!S_ISREG(st.st_mode))
        return unreadable("is not a regular file");
    const int fd = ::open(location.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return unreadable("cannot be read: " + systemReason(errno));
    std::string text;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && st.st_size <= kMaxSettingsBytes) {
        text.resize(static_cast<std::size_t>(kMaxSettingsBytes) + 1);
        std::size_t done = 0;
        ssize_t n = 0;
        while ((n = ::read(fd, text.data() + done, text.size() - done)) > 0 || (n < 0 && errno == EINTR))
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        text.resize(done);
    }
    ::close(fd);
    if (!regular)
        return unreadable("is not a regular file");
    if (text.size() > static_cast<std::size_t>(kMaxSettingsBytes) || st.st_size > kMaxSettingsBytes)
        return unreadable("is too large to be a settings file");
    return RememberedPath{findValue(text, location), {}};
}

} // namespace korva::platform

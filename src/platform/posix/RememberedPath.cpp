// SPDX-License-Identifier: MIT
// The remembered path on POSIX systems: key FW2019 in the [General] section of
// $XDG_CONFIG_HOME/FORMWRIGHT/DATABASE.conf, read by our own small reader. The value is taken
// exactly as written up to the end of its line, so that ',', ';' and '\' in a path stay what they
// are; a value in double quotes may carry \" and \\ (and \0, which ends the path).

#include "platform/Platform.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/Errors.h"
#include "util/Text.h"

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

// The text inside double quotes with its escapes: \" \\ and \0 (the end of the path), as Qt's
// settings writer puts them.
std::string unquoted(std::string_view quoted)
{
    std::string text;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '\\' && i + 2 < quoted.size()) {
            c = quoted[++i];
            if (c == '0')
                break;
        }
        text.push_back(c);
    }
    return text;
}

std::string valueOf(std::string_view raw, const std::string& location)
{
    if (raw.starts_with("@Variant(") || raw.starts_with("@ByteArray("))
        throw KorvaError(std::string("The remembered database path (") + kKey + " in " + location +
                         ") is not a single text");
    std::string value = raw.size() >= 2 && raw.front() == '"' && raw.back() == '"' ? unquoted(raw) : std::string(raw);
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

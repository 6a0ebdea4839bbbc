// SPDX-License-Identifier: MIT
#pragma once

// Helpers of the fault and hostile-input tests: a run whose outcome is told as text, a run in a
// forked child (for a lowered file-size limit, another user, or a guard against hangs), and
// looks at folders and lines.

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlcipher/sqlite3.h>

#include "db/CipherFormat.h"
#include "db/DbError.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "run/RecordingHost.h"
#include "support/Fixture.h"
#include "transmittal/TransmittalFile.h"
#include "transmittal/TransmittalRun.h"
#include "util/Errors.h"

namespace korva::test {

inline const std::string kSavedEvent = "saved ";

// How a run ended: "ok", "abort" (ErrorAbort was shown), or "error: " and the error's text.
inline std::string RunOutcome(const std::function<void()>& run)
{
    try {
        run();
        return "ok";
    } catch (const SilentAbort&) {
        return "abort";
    } catch (const KorvaError& e) {
        return std::string("error: ") + e.what();
    }
}

// One run on its own connection: the list order given, every item checked.
inline std::string RunClients(const std::string& dbPath, const std::vector<std::string>& ids, Family family,
                              const std::string& folderText, RecordingHost& host)
{
    return RunOutcome([&] {
        YearDatabase db;
        db.setFileName(dbPath);
        YearQueries queries(db);
        std::vector<ClientItem> items;
        for (const std::string& id : ids)
            items.push_back({id, true});
        WriteTransmittals(db, queries, host, family, items, folderText);
    });
}

// Runs the body in a forked child and returns the text it returned; a child that hangs is
// killed after the time limit and a child that dies is reported, so neither can stall the suite.
inline std::string InChild(const std::function<std::string()>& body, unsigned timeLimitSeconds = 60)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(timeLimitSeconds);
        std::string result;
        try {
            result = body();
        } catch (const std::exception& e) {
            result = std::string("unexpected exception: ") + e.what();
        }
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t n = write(fds[1], result.data() + done, result.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return "child killed by signal " + std::to_string(WTERMSIG(status)) +
               (WTERMSIG(status) == SIGALRM ? " (hung)" : "");
    return text;
}

// Drops root for the rest of the (child) process: root ignores folder permissions.
inline void BecomeNobody()
{
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        throw std::runtime_error("cannot drop root");
}

// Every entry below the folder, as paths relative to it, sorted.
inline std::vector<std::string> TreeEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// The lines of a file's bytes; each must end in CR LF.
inline std::vector<std::string> FileLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start != bytes.size())
        lines.push_back("(unterminated) " + bytes.substr(start));
    return lines;
}

// The values of a finished line (the closing "|" ends the last one).
inline std::vector<std::string> LineValues(const std::string& line)
{
    std::vector<std::string> values;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find('|', start)) != std::string::npos; start = end + 1)
        values.push_back(line.substr(start, end - start));
    return values;
}

// The product's own connection: writes without waiting for our locks.
class ProductConnection {
public:
    explicit ProductConnection(const std::string& path)
    {
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite::KeyYearFile(m_db, YearDatabase::kPassword);
    }
    ~ProductConnection() { sqlite3_close(m_db); }
    ProductConnection(const ProductConnection&) = delete;
    ProductConnection& operator=(const ProductConnection&) = delete;
    int exec(const std::string& sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }
    std::string error() const { return sqlite3_errmsg(m_db); }

private:
    sqlite3* m_db = nullptr;
};

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The 1095-C file name of a client of the fault fixtures.
inline std::string FileOf(const std::string& id) { return TransmittalFileName(id, "1095C"); }

// One 1095-C client per entry, each with the given number of qualifying forms.
inline void WriteClients(FixtureDb& file, const std::map<std::string, int>& forms)
{
    for (const auto& [id, count] : forms) {
        file.addClient(id);
        file.addFormTables(Family::C1095, id);
        for (int i = 0; i < count; ++i)
            file.writer().insert("T5CM" + id,
                                 FormRow("NAME" + std::to_string(1000 + i), "{" + std::to_string(i) + "}"));
    }
    file.finish();
}

} // namespace korva::test

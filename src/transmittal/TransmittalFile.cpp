// SPDX-License-Identifier: MIT
#include "transmittal/TransmittalFile.h"

#include <cerrno>
#include <system_error>

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "util/Errors.h"
#include "util/Text.h"

namespace korva {

namespace {

[[noreturn]] void cannotWrite(const std::string& path, const std::string& reason)
{
    throw KorvaError("Cannot write " + path + ": " + reason);
}

std::string systemReason(int error) { return std::generic_category().message(error); }

// The client id comes from the year database: it must not lead the file into another folder or
// cut the path short.
void checkFileName(const std::string& path, std::string_view name)
{
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        cannotWrite(path, "the client id cannot be part of a file name");
}

// Every failure cancels the save: the temporary file is dropped when the QSaveFile goes out of
// scope, and the target stays as it was.
[[noreturn]] void cancel(QSaveFile& file, const std::string& path, const std::string& reason)
{
    file.cancelWriting();
    cannotWrite(path, reason);
}

#ifdef Q_OS_UNIX
// Written on the descriptor itself: QSaveFile::write of Qt 6.4 reports a short write (disk full,
// file size limit) without an error, and commit() would then publish a cut-off file.
void writeChunk(QSaveFile& file, std::string_view bytes, const std::string& path)
{
    const int fd = file.handle();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            cancel(file, path, systemReason(n < 0 ? errno : ENOSPC));
        done += static_cast<std::size_t>(n);
    }
}

// The sync makes the file's bytes durable before it replaces the old one; a failed sync is a
// failed save.
void syncFile(QSaveFile& file, const std::string& path)
{
    if (::fdatasync(file.handle()) != 0)
        cancel(file, path, systemReason(errno));
}
#else
void writeChunk(QSaveFile& file, std::string_view bytes, const std::string& path)
{
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size)
        cancel(file, path, file.errorString().toStdString());
}

void syncFile(QSaveFile& file, const std::string& path)
{
    if (!file.flush())
        cancel(file, path, file.errorString().toStdString());
}
#endif

// The lines go out in chunks, each ended by CR LF: a big client's file is never held twice in
// memory.
void writeLines(QSaveFile& file, const Lines& lines, const std::string& path)
{
    constexpr std::size_t kChunk = 256 * 1024;
    std::string chunk;
    chunk.reserve(kChunk);
    for (const std::string& line : lines) {
        if (!chunk.empty() && chunk.size() + line.size() + 2 > kChunk) {
            writeChunk(file, chunk, path);
            chunk.clear();
        }
        if (line.size() + 2 > kChunk) {
            writeChunk(file, line, path);
            writeChunk(file, "\r\n", path);
            continue;
        }
        chunk += line;
        chunk += "\r\n";
    }
    if (!chunk.empty())
        writeChunk(file, chunk, path);
    syncFile(file, path);
}

// The bytes of the path go to the system unchanged; a name that the file-name encoding cannot
// carry would be written under another name, so it is refused.
QString systemPath(const std::string& path)
{
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    const QString name = QFile::decodeName(bytes);
    if (QFile::encodeName(name) != bytes)
        cannotWrite(path, "the name is not valid in this system's file-name encoding");
    return name;
}

void writeFile(const std::string& path, const Lines& lines)
{
    QSaveFile file(systemPath(path));
    file.setDirectWriteFallback(false); // a direct write would overwrite the old file in place
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, file.errorString().toStdString());
    writeLines(file, lines, path);
    if (!file.commit())
        cannotWrite(path, file.errorString().toStdString());
}

} // namespace

std::string TransmittalFileName(std::string_view clientId, std::string_view formText)
{
    std::string name(clientId);
    name += "_2019_";
    name += formText;
    name += "_DC.txt";
    return name;
}

std::string FolderText(std::string_view folder)
{
#ifdef Q_OS_WIN
    return AddBackslash(folder);
#else
    // An empty folder would put the file in the root or the working folder: never what was chosen.
    if (folder.empty())
        throw KorvaError("No folder was chosen for the transmittal files");
    std::string text(folder);
    if (text.back() != '/')
        text.push_back('/');
    return text;
#endif
}

std::string SaveTransmittalFile(const std::string& folderText, std::string_view clientId, std::string_view formText,
                                Lines& lines)
{
    const std::string name = TransmittalFileName(clientId, formText);
    const std::string path = folderText + name;
    checkFileName(path, name);
    if (path.find('\0') != std::string::npos)
        cannotWrite(path, "the folder name holds a NUL character");
    writeFile(path, lines);
    lines.clear();
    return path;
}

} // namespace korva

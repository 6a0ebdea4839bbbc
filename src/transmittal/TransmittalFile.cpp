// SPDX-License-Identifier: MIT
#include "transmittal/TransmittalFile.h"

#include <algorithm>

#include "db/Schema.h"
#include "platform/Platform.h"
#include "util/Errors.h"

namespace korva {

namespace {

// The client id comes from the year database: it must not lead the file into another folder or
// cut the path short.
void checkFileName(const std::string& path, std::string_view name)
{
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        throw KorvaError("Cannot write " + path + ": the client id cannot be part of a file name");
}

} // namespace

std::string TransmittalFileName(std::string_view clientId, std::string_view formText)
{
    std::string name(clientId);
    name += '_';
    name += kTaxYear;
    name += '_';
    name += formText;
    name += '_';
    name += kReportingState;
    name += ".txt";
    return name;
}

std::string ClientIdRefusal(std::string_view clientId, std::string_view formText)
{
    constexpr std::string_view kNotValid = "its id is not a valid file name";
    if (clientId.empty() || clientId == "." || clientId == ".." ||
        std::any_of(clientId.begin(), clientId.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 32 || u == 127 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        }))
        return std::string(kNotValid);
    const std::string fault = platform::FileNameFault(TransmittalFileName(clientId, formText));
    return fault.empty() ? fault : std::string(kNotValid) + " (" + fault + ")";
}

std::string FolderText(std::string_view folder)
{
    // An empty folder would put the file in the root or the working folder: never what was chosen.
    if (folder.empty())
        throw KorvaError("No folder was chosen for the transmittal files");
    std::string text(folder);
    if (text.back() != platform::FolderSeparator())
        text.push_back(platform::FolderSeparator());
    return text;
}

std::string SaveTransmittalFile(const std::string& folderText, std::string_view clientId, std::string_view formText,
                                Lines& lines)
{
    TransmittalFileWriter file(folderText, clientId, formText);
    for (const std::string& line : lines)
        file.addLine(line);
    std::string path = file.commit();
    lines.clear();
    return path;
}

struct TransmittalFileWriter::Impl {
    platform::DurableFile file;
    Impl(const std::string& folderText, const std::string& name)
        : file(folderText, name)
    {}
    Impl(platform::Folder& folder, const std::string& name)
        : file(folder, name)
    {}
};

namespace {
std::string checkedName(const std::string& folderText, std::string_view clientId, std::string_view formText)
{
    std::string name = TransmittalFileName(clientId, formText);
    checkFileName(folderText + name, name);
    return name;
}
} // namespace

TransmittalFileWriter::TransmittalFileWriter(const std::string& folderText, std::string_view clientId,
                                             std::string_view formText)
    : m_impl(std::make_unique<Impl>(folderText, checkedName(folderText, clientId, formText)))
{}

TransmittalFileWriter::TransmittalFileWriter(platform::Folder& folder, std::string_view clientId,
                                             std::string_view formText)
    : m_impl(std::make_unique<Impl>(folder, checkedName(folder.path(), clientId, formText)))
{}

TransmittalFileWriter::~TransmittalFileWriter() = default;

// Each line followed by CR LF; the durable save gathers them into large pieces.
void TransmittalFileWriter::addLine(std::string_view line)
{
    m_impl->file.append(line);
    m_impl->file.append("\r\n");
}

std::string TransmittalFileWriter::commit()
{
    m_impl->file.commit();
    return m_impl->file.path();
}

} // namespace korva

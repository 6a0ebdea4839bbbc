// SPDX-License-Identifier: MIT
#include "ui/DisplayText.h"

#include <QDir>
#include <QStringDecoder>

#include "util/Windows1252.h"

namespace korva {

QString FromWindows1252(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        text.append(QChar(static_cast<char16_t>(Windows1252Char(code))));
    }
    return text;
}

QString DisplayText(std::string_view bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (utf8.hasError())
        text = FromWindows1252(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Paths are UTF-8 bytes on every system KORVA runs on (Linux file names, and on Windows what
// SQLCipher and the wide file API layer take; never the ANSI code page). A path from a dialog
// carries the system's own separator, so that on Windows the folder text ends in "\".
QString PathText(const std::string& path)
{
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

std::string PathBytes(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

} // namespace korva

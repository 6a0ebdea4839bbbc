// SPDX-License-Identifier: MIT
#include "ui/DisplayText.h"

#include <array>

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace korva {

namespace {
// Windows-1252 at 0x80-0x9F; 0xFFFD where the code page defines no character.
constexpr std::array<char16_t, 32> kHighControls{0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

} // namespace

QString FromWindows1252(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        text.append(code >= 0x80 && code <= 0x9F ? QChar(kHighControls[code - 0x80]) : QChar(code));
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

#ifdef Q_OS_WIN
// Paths are UTF-8 on Windows (what SQLCipher and the wide file API layer take), never the ANSI code
// page, and they carry Windows' own separator, so that the folder text ends in "\".
QString PathText(const std::string& path)
{
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

std::string PathBytes(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }
#else
QString PathText(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
#endif

} // namespace korva

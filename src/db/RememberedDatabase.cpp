// SPDX-License-Identifier: MIT
#include "db/RememberedDatabase.h"

#include <QFile>
#include <QSettings>
#include <QVariant>

#include "util/Errors.h"

namespace korva {

namespace {
constexpr const char* kValueName = "FW2019";
}

std::string ReadRememberedDatabasePath()
{
#ifdef Q_OS_WIN
    QSettings settings(QStringLiteral("HKEY_CURRENT_USER\\FORMWRIGHT\\DATABASE"), QSettings::NativeFormat);
#else
    // Qt's native format on Linux is its INI format in $XDG_CONFIG_HOME/FORMWRIGHT/DATABASE.conf
    // (IniFormat would name the file DATABASE.ini).
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("FORMWRIGHT"),
                       QStringLiteral("DATABASE"));
#endif
    // Only the current user's own value counts: no system-wide or organisation-wide fallbacks.
    settings.setFallbacksEnabled(false);
    const QVariant value = settings.value(QLatin1String(kValueName));
    if (!value.isValid())
        return {};
    if (value.typeId() != QMetaType::QString)
        throw KorvaError(std::string("The remembered database path (") + kValueName + " in " +
                         QFile::encodeName(settings.fileName()).toStdString() + ") is not a single text");
    QString path = value.toString();
    const qsizetype nul = path.indexOf(QChar(u'\0'));
    if (nul >= 0)
        path.truncate(nul);
    return QFile::encodeName(path).toStdString();
}

} // namespace korva

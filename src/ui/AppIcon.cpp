// SPDX-License-Identifier: MIT
#include "ui/AppIcon.h"

namespace korva {

QIcon ApplicationIcon()
{
    // The sizes the build renders (data/CMakeLists.txt); the platform picks the nearest one.
    static constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    QIcon icon;
    for (const int size : kSizes)
        icon.addFile(QStringLiteral(":/icons/%1x%1/korva.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace korva

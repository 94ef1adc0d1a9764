// SPDX-License-Identifier: MIT
#include "programicon.h"

#include "firstpaint.h"

#include <QApplication>

QIcon programIcon()
{
    // Without an SVG engine the SVG adds nothing, and the renderings serve.
    QIcon icon(QStringLiteral(":/icons/quorvane.svg"));
    for (const int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/quorvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

void setProgramIconOncePainted()
{
    runOncePainted(qApp, [] { QApplication::setWindowIcon(programIcon()); });
}

// SPDX-License-Identifier: MIT
#include "programicon.h"

#include <QApplication>
#include <QTimer>

QIcon programIcon()
{
    // Without an SVG engine the SVG adds nothing, and the renderings serve.
    QIcon icon(QStringLiteral(":/icons/quorvane.svg"));
    for (const int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/quorvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

namespace {

// Sees the application's first Expose, the one whose handling paints the
// first window, and sets the icon once that handling is done.
class FirstExposeWatch : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] { QApplication::setWindowIcon(programIcon()); });
            deleteLater();
        }
        return false;
    }
};

} // namespace

void setProgramIconOncePainted()
{
    qApp->installEventFilter(new FirstExposeWatch);
}

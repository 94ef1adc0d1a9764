// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QTimer>

#include "programicon.h"
#include "widget.h"

// The JPEG, GIF and TIFF readers are Qt's image-format plug-ins, found by the
// image loader at its first use; nothing needs registering here.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    setProgramIconOncePainted();
    Widget window;
    window.show();
    // Files to install, as a file manager's "Open with" passes them.
    const QStringList offered = QCoreApplication::arguments().mid(1);
    if (!offered.isEmpty())
        QTimer::singleShot(0, &window, [&window, offered] { window.installOffered(offered); });
    return application.exec();
}

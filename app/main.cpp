// SPDX-License-Identifier: MIT
#include <QApplication>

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
    return application.exec();
}

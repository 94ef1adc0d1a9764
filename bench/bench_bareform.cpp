// SPDX-License-Identifier: MIT
// The bare window: the same form set up on a plain QWidget with no other
// logic, shown as `main` shows Quorvane. Reports "shown NS 0 SINCE" once the
// window is first shown (SINCE as bench_quorvane's), then quits.
#include "benchapp.h"
#include "widgetclassform.h"

#include <QTimer>

static void onShown(QWidget *)
{
    const long long now = monotonicNanoseconds();
    reportLine("shown", now, 0, now - processStartNs);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);
    QWidget window;
    WidgetClassForm form;
    form.setupUi(&window);
    application.watch(&window, onShown);
    window.show();
    return application.exec();
}

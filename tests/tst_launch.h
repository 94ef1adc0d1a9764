// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_LAUNCH_H
#define QUORVANE_TST_LAUNCH_H

#include "coresupport.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

// The first bytes of a Windows program.
extern const QByteArray windowsProgram;

// The boxes a child reported.
QStringList boxes(const ChildRun &run);

// Qt Test runs the private slots as tests and looks up the matching _data slot by name, whatever
// its access. That is why the data slots can be protected, open to a subclass, and still supply
// their rows.
class LaunchTest : public QObject
{
    Q_OBJECT

protected slots:
    void arguments_data();
    void modeOfRow_data();
    void launchesTheRow_data();
    void rowsWithoutAMapOpenAndClose_data();
    void isWindowsProgram_data();
    void steamCall_data();

private slots:
    void arguments();
    void modeOfRow();
    void launchesTheRow();
    void noLaunchRowStartsNothing();
    void rowsWithoutAMapOpenAndClose();
    void isWindowsProgram();
    void steamCall();
};

#endif

/*
 * Hands the command-line arguments, without the program name, to runCheck with stdout and stderr.
 */
#include "checkcommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runCheck(QCoreApplication::arguments().mid(1), out, err);
}

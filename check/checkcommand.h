// SPDX-License-Identifier: MIT
#ifndef QUORVANE_CHECKCOMMAND_H
#define QUORVANE_CHECKCOMMAND_H

#include <QStringList>

class QTextStream;

// The text that --help prints.
QString checkHelpText();

// The text that --version prints: the name and the project's version.
QString checkVersionText();

// Runs quorvane-check on its arguments (the program name left out): reports
// go to `out`, usage errors to `err`. Gives the exit status: 0 when every
// file is accepted, 1 when any is rejected or skipped, 2 for a usage error.
// `rawArguments`, when given, are the same as the system passed them: a name
// that is not valid UTF-8 survives only there.
int runCheck(const QStringList &arguments, QTextStream &out, QTextStream &err,
             const QList<QByteArray> &rawArguments = {});

#endif

// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_KEYVALUES_H
#define QUORVANE_TST_KEYVALUES_H

#include <QObject>

// A Qt Test case whose private slots run as tests, in the order declared here.
class KeyValuesTest : public QObject
{
    Q_OBJECT

protected slots:
    // Qt Test finds a data slot by its test's name plus "_data", so rename both together.
    void reading_data();
    void faults_data();
    void libraries_data();
    void libraryPaths_data();

private slots:
    void reading();
    void keysIgnoreLetterCase();
    void faults();
    void keyLines();
    void keptTexts();
    void libraries();
    void cutAtEveryCharacter();
    void libraryPaths();
};

#endif

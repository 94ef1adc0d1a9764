// SPDX-License-Identifier: MIT
// A library path as Unix reads it: a drive letter is no root here.
#include "tst_keyvalues.h"

#include "coresupport.h"
#include "game/steamlibraries.h"

#include <QTest>

class KeyValuesUnixTest : public KeyValuesTest
{
    Q_OBJECT

protected slots:
    void libraryPaths_data();
};

void KeyValuesUnixTest::libraryPaths_data()
{
    KeyValuesTest::libraryPaths_data();
    QTest::newRow("a drive means nothing here")
            << "D:\\Games\\SteamLibrary" << LibraryPathFault::Relative;
}

QUORVANE_PLATFORM_TESTS(KeyValuesUnixTest);
#include "tst_keyvalues_unix.moc"

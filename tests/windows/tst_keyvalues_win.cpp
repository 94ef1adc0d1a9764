// SPDX-License-Identifier: MIT
// A library path as Windows reads it: a drive letter makes it absolute.
#include "tst_keyvalues.h"

#include "coresupport.h"
#include "game/steamlibraries.h"

#include <QTest>

class KeyValuesWindowsTest : public KeyValuesTest
{
    Q_OBJECT

protected slots:
    void libraryPaths_data();
};

void KeyValuesWindowsTest::libraryPaths_data()
{
    KeyValuesTest::libraryPaths_data();
    QTest::newRow("a drive") << "D:\\Games\\SteamLibrary" << LibraryPathFault::None;
    QTest::newRow("a drive, forward slashes") << "D:/Games" << LibraryPathFault::None;
}

QUORVANE_PLATFORM_TESTS(KeyValuesWindowsTest);
#include "tst_keyvalues_win.moc"

// SPDX-License-Identifier: MIT
// quorvane-check on Windows: the paths it prints hold backslashes.
#include "tst_check.h"

#include "coresupport.h"
#include "gamecheck.h"

#include <QTest>

class CheckWindowsTest : public CheckTest
{
    Q_OBJECT

private slots:
    void gameLinesHoldBackslashes();
};

// The search's paths, forward slashes as Qt gives them, are written with
// backslashes; only the game's folder below a library keeps its own form.
void CheckWindowsTest::gameLinesHoldBackslashes()
{
    const QStringList lines
            = gameSearchLines(windowsStyleSearch(), [](const QString &) { return QString(); });
    for (const QString &line : lines)
        QVERIFY2(!line.contains(u'/') || line.contains(u"steamapps/common"), qPrintable(line));
    QVERIFY(lines.at(0).contains(QStringLiteral("C:\\Program Files\\Steam")));
}

QUORVANE_PLATFORM_TESTS(CheckWindowsTest);
#include "tst_check_win.moc"

// SPDX-License-Identifier: MIT
#include "clientlanguage.h"

#include <QSettings>

void lookUpClientLanguage(const GameSearch &, GameLanguage &language)
{
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Valve\\Steam");
    const QSettings steam(key, QSettings::NativeFormat);
    // The registry finds a value's name with letter case ignored.
    takeLanguageStep(language,
                     languageValueStep(LanguagePlace::ClientRegistry,
                                       key + QStringLiteral("\\Language"),
                                       steam.value(QStringLiteral("Language")).toString()));
}

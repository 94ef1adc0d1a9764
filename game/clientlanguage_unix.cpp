// SPDX-License-Identifier: MIT
#include "clientlanguage.h"

#include <QDir>

// The .steam folder of the client below `home`, where it keeps registry.vdf.
static QString clientSteamFolder(SteamClient client, const QString &home)
{
    switch (client) {
    case SteamClient::Native:
        break;
    case SteamClient::Flatpak:
        return home + QStringLiteral("/.var/app/com.valvesoftware.Steam/.steam");
    case SteamClient::Snap:
        return home + QStringLiteral("/snap/steam/common/.steam");
    }
    return home + QStringLiteral("/.steam");
}

void lookUpClientLanguage(const GameSearch &search, GameLanguage &language)
{
    if (search.steamRoot.isEmpty() || !search.client)
        return;
    const QStringList keys
            = {QStringLiteral("Registry"), QStringLiteral("HKCU"),  QStringLiteral("Software"),
               QStringLiteral("Valve"),    QStringLiteral("Steam"), QStringLiteral("language")};
    for (const QString &folder :
         {search.steamRoot, clientSteamFolder(*search.client, QDir::homePath())}) {
        if (takeLanguageStep(language,
                             readLanguageValue(LanguagePlace::ClientFile,
                                               folder + QStringLiteral("/registry.vdf"), keys)))
            return;
    }
}

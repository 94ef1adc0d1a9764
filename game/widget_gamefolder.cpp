// SPDX-License-Identifier: MIT
#include "widget.h"
#include "widgetclassform.h"

#include "game/gamefolder.h"
#include "game/gamelanguage.h"

#include <cstdlib>

void Widget::locateGameFolder()
{
    const GameSearch search = searchGameFolder();
    if (!search.gameFolder) {
        showError(tr("Left 4 Dead not found!"));
        std::exit(0);
    }
    gameDir.setPath(*search.gameFolder);
    gameClient = search.client;
    gameLanguage = findGameLanguage(search).name;
}

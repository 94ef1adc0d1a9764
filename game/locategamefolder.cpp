#include "widget.h"
#include "widgetclassform.h"

#include "game/gamefolder.h"

#include <cstdlib>

void Widget::locateGameFolder()
{
    const std::optional<QString> folder = findGameFolder();
    if (!folder) {
        showError(tr("Left 4 Dead not found!"));
        std::exit(0);
    }
    gameDir.setPath(*folder);
}

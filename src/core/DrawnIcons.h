// Pictures that the program draws in code (toolbar buttons, tree nodes):
// each is drawn once per run and shared by every window that shows it.
#pragma once

#include <QIcon>

namespace trevio {

// The icon of one kind of a family of pictures: draw(kind) runs the first
// time the pair is asked for; later calls return the same icon. The icons
// are let go when the application object ends.
QIcon drawnIcon(const char* family, int kind, QIcon (*draw)(int kind));

}  // namespace trevio

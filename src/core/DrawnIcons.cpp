#include "core/DrawnIcons.h"

#include <QCoreApplication>
#include <QString>

#include <map>
#include <utility>

namespace trevio {

namespace {

using IconKey = std::pair<QString, int>;

std::map<IconKey, QIcon>& icons() {
    static std::map<IconKey, QIcon> drawn;
    return drawn;
}

// Pixmaps may not outlive the application object.
void forgetIcons() { icons().clear(); }

}  // namespace

QIcon drawnIcon(const char* family, int kind, QIcon (*draw)(int kind)) {
    auto& drawn = icons();
    const IconKey key{QString::fromLatin1(family), kind};
    auto it = drawn.find(key);
    if (it != drawn.end()) return it->second;
    if (drawn.empty() && QCoreApplication::instance()) qAddPostRoutine(forgetIcons);
    return drawn.emplace(key, draw(kind)).first->second;
}

}  // namespace trevio

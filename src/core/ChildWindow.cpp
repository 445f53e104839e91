#include "core/ChildWindow.h"

#include <QMap>
#include <QWidget>

namespace trevio {

namespace {
QMap<QString, ChildWindowCreator>& registry() {
    static QMap<QString, ChildWindowCreator> map;
    return map;
}
}  // namespace

void registerChildWindow(const QString& model, ChildWindowCreator creator) {
    registry().insert(model, std::move(creator));
}

QWidget* createChildWindow(const QString& model) {
    auto it = registry().constFind(model);
    if (it == registry().constEnd() || !*it) return nullptr;
    return (*it)();
}

QStringList registeredChildWindows() { return registry().keys(); }

ChildWindow* asChildWindow(QWidget* window) { return dynamic_cast<ChildWindow*>(window); }

}  // namespace trevio

/*
 * Keeps at most one translator, the German one; whether the static pointer holds it is also the
 * record of which language is installed, so a repeated call changes nothing.
 */
#include "core/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace trevio {

namespace {

std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

void useQtTranslations(int languageOffset) {
    if (!QCoreApplication::instance()) return;
    if (languageOffset != 1000 && languageOffset != 2000) return;
    std::unique_ptr<QTranslator>& current = installed();
    const bool german = languageOffset == 1000;
    if (german == bool(current)) return;
    if (!german) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    // When loading fails the pointer stays empty, so the next call with 1000 tries again.
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
}

}  // namespace trevio

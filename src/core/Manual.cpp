/*
 * Tries the desktop only when the file exists, and picks the message by the step that failed: 975
 * for a missing file, 976 for a failed open.
 */
#include "core/Manual.h"

#include <QDir>
#include <QFileInfo>

#include "core/Texts.h"
#include "core/UiServices.h"

namespace trevio {

bool openManual(const QString& file, const QString& target) {
    const QFileInfo info(file);
    const bool found = info.isFile();
    if (found && ui().openUrl(target)) return true;
    const QString text = fncText(found ? 976 : 975)
                             .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath()));
    ui().messageBox(text, vbOKOnly | vbExclamation, fncText(123));
    return false;
}

}  // namespace trevio

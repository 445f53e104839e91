// Qt's own texts (the labels and buttons of its file dialog, the standard
// buttons of message boxes) in the language of the interface.
#pragma once

namespace trevio {

// Installs Qt's German translations for the German interface (language
// offset 1000) and removes them for the English one (2000); any other offset
// leaves them as they are. Where the translations are not installed Qt's
// texts stay English.
void useQtTranslations(int languageOffset);

}  // namespace trevio

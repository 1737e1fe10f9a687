#pragma once

// The toolkit's own texts (file and input dialogs, standard buttons, context menus) in the
// programs' language, from the translations the system's toolkit ships.

class QCoreApplication;

namespace tarvix::desktop {

// Loads the toolkit's Simplified Chinese translations into App. False when they are not installed
// (the stock dialogs then stay in English).
bool InstallToolkitTranslations(QCoreApplication& App);

} // namespace tarvix::desktop

#pragma once

// The toolkit in the programs' language: its own texts (file and input dialogs, standard buttons,
// context menus) from the translations the system's toolkit ships, and its calendars, dates and
// numbers after Chinese (China) whatever the machine's locale.

class QCoreApplication;

namespace tarvix::desktop {

// The dates the toolkit writes after the machine's locale (the file dialog's file list) in
// Chinese too, where the machine has the Chinese locale; elsewhere the environment is left as it
// is, so the user's character locale stays (an LC_ALL set by the user wins either way). Must run
// before the application object is made: the toolkit reads the machine's locale once, then.
void PrepareToolkitLanguage();

// Makes Chinese (China) the default locale of every widget made afterwards and loads the
// toolkit's Simplified Chinese translations into App, with the few texts they lack; where the
// environment gives the C library no UTF-8 character type, makes it C.UTF-8's, as the toolkit's
// texts are. False when the translations are not installed (the stock dialogs then keep their
// English texts; the locale is set all the same).
bool InstallToolkitLanguage(QCoreApplication& App);

} // namespace tarvix::desktop

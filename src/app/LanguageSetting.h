#pragma once
// The screens' language of a run and the player's remembered choice. The choice is a
// desktop setting of its own, kept apart from the game's saved data: "language" in
// settings.json in the data folder, written when --lang names a language.
//
// The language of a run (ChooseLanguage in Translation.h): --lang zh|en; else Chinese
// for a run without a window; else the remembered choice; else the locale's (Chinese
// for a Chinese, C or POSIX locale, English for any other). --lang auto forgets the
// remembered choice and follows the locale.
#include <memory>
#include <string>

#include "platform/Translation.h"

namespace isle {
class Engine;
}

namespace isle::app {

// The "language" of dataDir/settings.json: "zh", "en", or empty when none is kept. A file
// that cannot be read as settings is reported in warning (the run then follows the locale).
std::string ReadLanguageSetting(const std::string& dataDir, std::string& warning);
// Writes the choice into dataDir/settings.json (other settings kept); empty removes it.
// False with a message naming the file when it cannot be written.
bool WriteLanguageSetting(const std::string& dataDir, const std::string& language, std::string& error);

// langOption: the --lang text ("zh", "en", "auto": forget the remembered choice), empty
// when not given. Problems with the settings file go into warning; the run plays on.
Language ChooseRunLanguage(const std::string& langOption, bool headless, const std::string& dataDir,
                           std::string& warning);

// The folder of the message catalogues: ../share/locale from the program's folder when
// installed, else the build's own locale folder.
std::string FindLocaleDir();
// The catalogue of a language (none for Chinese, the screens' own texts); none with a
// message in error when the language's catalogue cannot be read.
std::shared_ptr<const Catalogue> LoadCatalogue(Language language, const std::string& localeDir,
                                               std::string& error);

// Chooses the run's language and gives the engine's widgets its catalogue; a problem is
// logged as a warning and the screens keep their own texts.
void UseRunLanguage(Engine& engine, const std::string& langOption, bool headless, const std::string& dataDir);

}  // namespace isle::app

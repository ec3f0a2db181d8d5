#pragma once
// The language of the player's texts. They are written in Chinese; an English translation of
// them is built into the player. Qt's own texts (the buttons of message boxes, the standard
// dialogs) follow the same choice, so that a box reads "确定" beside Chinese texts and "OK"
// beside English ones.

#include <QString>
#include <QTranslator>
#include <memory>

namespace kel {

enum class TLanguage { Chinese, English };

// The language for a locale name as the C library reads it ("zh_CN.UTF-8", "en_GB", "C"):
// Chinese for a Chinese locale and for "C", "POSIX" or none, where the player has always spoken
// Chinese; English for every other.
TLanguage LanguageOfLocale(const QString& locale);
// The language of the user's locale for messages: LC_ALL, else LC_MESSAGES, else LANG, the
// first of them that is set and not empty.
TLanguage UserLanguage();

// Installs Qt's Simplified Chinese translations of its own texts from `folder` on the
// application; the translator stays installed as long as it lives. None is returned when they
// are not there (the distribution's translations are not installed): Qt's texts stay English.
std::unique_ptr<QTranslator> InstallQtTranslations(const QString& folder);
// The same, from the folder of Qt's translations.
std::unique_ptr<QTranslator> InstallQtTranslations();

// Installs what makes the player speak `language`: for Chinese, Qt's Chinese translations (its
// own texts are already Chinese); for English, the player's English translation (Qt's texts
// are already English). The translator stays installed as long as it lives; none is returned
// when there is none to install.
std::unique_ptr<QTranslator> InstallTranslations(TLanguage language);

}  // namespace kel

#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>

namespace kel {

namespace {

// The player's English translation, built from its .ts source into the executable's resources.
constexpr char kEnglishTranslation[] = ":/i18n/kelplayer_en.qm";

std::unique_ptr<QTranslator> Install(const QString& name, const QString& folder = {}) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, folder) || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

}  // namespace

TLanguage LanguageOfLocale(const QString& locale) {
    // "zh_CN.UTF-8" and "C.UTF-8" alike: the language is what comes before the territory,
    // the code set and the modifier.
    const QString language = locale.section(QRegularExpression("[_.@]"), 0, 0);
    if (language.isEmpty() || language == "C" || language == "POSIX" || language == "zh")
        return TLanguage::Chinese;
    return TLanguage::English;
}

TLanguage UserLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return LanguageOfLocale(value);
    }
    return LanguageOfLocale({});
}

std::unique_ptr<QTranslator> InstallQtTranslations(const QString& folder) {
    return Install(QStringLiteral("qtbase_zh_CN"), folder);
}

std::unique_ptr<QTranslator> InstallQtTranslations() {
    return InstallQtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

std::unique_ptr<QTranslator> InstallTranslations(TLanguage language) {
    if (language == TLanguage::Chinese)
        return InstallQtTranslations();
    return Install(QString::fromLatin1(kEnglishTranslation));
}

}  // namespace kel

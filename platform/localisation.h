#pragma once
// The localisation service: texts by translation key, from string tables in the data folder.
//
// One table per language, "strings/<code>.json" (code: the language's ISO 639 code, "en", "it"),
// holding one JSON object of key to text:
//
//     {"tutorial.level1": "Drag your finger through every dot.", ...}
//
// Texts may use the text labels' rich-text tags (<br>, <size=N>, <b>). The language is the first
// of the user's preferred locales whose language has a table; English is the fallback language,
// both when no preferred locale has a table and, key by key, for a key the chosen table lacks.
// A key that neither table has shows the label's own fallback text.
//
// Main thread only; no locking.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_source.h"

namespace platform {

class TextLabel;

class Localisation {
public:
    using Table = std::map<std::string, std::string, std::less<>>;
    static constexpr const char kFallbackLanguage[] = "en";

    // No tables: every key is missing and labels show their fallback texts.
    Localisation() = default;

    // Reads the English table and the table of the first preferred locale that has one.
    // A missing or malformed table writes a warning and counts as absent. Returns the language.
    const std::string& Load(model::DataSource& data, const std::vector<std::string>& preferredLocales);
    const std::string& Language() const { return language_; }

    // The key's text in the chosen language, else in English; null when neither has it.
    const std::string* Find(std::string_view key) const;
    std::string Get(std::string_view key, std::string_view fallback = {}) const;

    // Gives the label a translation key. Only a key that differs from the label's current key
    // changes anything: the label records it and shows its text, or its fallbackText when the key
    // has none (the empty key never has one). Returns whether the key changed.
    bool SetTranslationKey(TextLabel& label, const std::string& key) const;

    // The engine's localisation service, or an empty one when none is installed.
    static const Localisation& Current();

    // The language of a locale name: "it_IT.UTF-8" and "it-IT" give "it", "EN" gives "en".
    // "C", "POSIX" and anything that is not two or three letters give "".
    static std::string LanguageOf(std::string_view locale);
    // The user's preferred locales on a POSIX system, most preferred first: the entries of
    // LANGUAGE (a colon-separated list), then the first set of LC_ALL, LC_MESSAGES and LANG.
    // Under the "C" or "POSIX" locale LANGUAGE is ignored (English).
    static std::vector<std::string> LocalesFromEnvironment();
    // Parses one table. Entries whose value is not text are skipped.
    static bool ParseTable(std::string_view text, Table& out, std::string* error = nullptr);
    static std::string TableName(std::string_view language) { return "strings/" + std::string(language) + ".json"; }

private:
    static bool ReadTable(model::DataSource& data, const std::string& language, Table& out);

    std::string language_ = kFallbackLanguage;
    Table chosen_;
    Table fallback_;
};

}  // namespace platform

/*
 * Loads string tables and answers lookups from them. Load fills fallback_ with English and then
 * chosen_ with at most one other language. Find asks chosen_ before fallback_, and both Get and
 * SetTranslationKey rest on Find, differing in what they use for a missing key. LanguageOf reduces
 * a locale name to the code that names a table file.
 */
#include "platform/localisation.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/graphics.h"

namespace platform {

bool Localisation::ParseTable(std::string_view text, Table& out, std::string* error) {
    out.clear();
    // The last argument turns exceptions off: bad input gives a discarded value, which is tested
    // below.
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = j.is_discarded() ? "not JSON" : "not a JSON object";
        return false;
    }
    for (auto& [key, value] : j.items())
        if (value.is_string()) out.emplace(key, value.get<std::string>());
    return true;
}

bool Localisation::ReadTable(model::DataSource& data, const std::string& language, Table& out) {
    std::string name = TableName(language);
    model::FileText file = data.ReadFile(name);
    // A missing file is reported to the caller without a log line, since a preferred language
    // without a table is an ordinary case; Load warns for English itself.
    if (!file.found) return false;
    std::string error;
    if (!ParseTable(file.text, out, &error)) {
        log::Warning("String table could not be read: " + name + ": " + error);
        return false;
    }
    return true;
}

const std::string& Localisation::Load(model::DataSource& data, const std::vector<std::string>& preferredLocales) {
    chosen_.clear();
    fallback_.clear();
    language_ = kFallbackLanguage;
    if (!ReadTable(data, kFallbackLanguage, fallback_))
        log::Warning("String table missing: " + TableName(kFallbackLanguage));
    for (const std::string& locale : preferredLocales) {
        std::string lang = LanguageOf(locale);
        if (lang.empty()) continue;
        // English is already in fallback_, so the search ends with chosen_ empty. With "en_GB"
        // ahead of "it_IT" the language stays English even if an Italian table exists.
        if (lang == kFallbackLanguage) break;
        // Reading into a local table leaves chosen_ empty when the read fails.
        Table t;
        if (ReadTable(data, lang, t)) {
            language_ = lang;
            chosen_ = std::move(t);
            break;
        }
    }
    log::Info("Language: " + language_);
    return language_;
}

const std::string* Localisation::Find(std::string_view key) const {
    if (key.empty()) return nullptr;
    // The table's std::less<> comparison allows a lookup by string_view without building a string.
    // The pointer returned goes into the table, so it must not be kept across another Load, which
    // clears both.
    if (auto it = chosen_.find(key); it != chosen_.end()) return &it->second;
    if (auto it = fallback_.find(key); it != fallback_.end()) return &it->second;
    return nullptr;
}

std::string Localisation::Get(std::string_view key, std::string_view fallback) const {
    const std::string* t = Find(key);
    return t ? *t : std::string(fallback);
}

bool Localisation::SetTranslationKey(TextLabel& label, const std::string& key) const {
    // Setting the same key again leaves the label alone, so text written to it since then is not
    // overwritten.
    if (label.translationKey == key) return false;
    label.translationKey = key;
    const std::string* t = Find(key);
    label.text = t ? *t : label.fallbackText;
    return true;
}

const Localisation& Localisation::Current() {
    // A static instance, so the returned reference stays valid when no service is installed.
    static const Localisation empty;
    Engine* e = Engine::CurrentOrNull();
    Localisation* l = e ? e->Service<Localisation>() : nullptr;
    return l ? *l : empty;
}

std::string Localisation::LanguageOf(std::string_view locale) {
    // Without a separator, end is npos and substr takes the whole name. "it_IT.UTF-8" is cut at 2
    // to "it", while "C" and "POSIX" fail the length test below.
    size_t end = locale.find_first_of("_-.@");
    std::string_view code = locale.substr(0, end);
    if (code.size() < 2 || code.size() > 3) return "";
    std::string out;
    for (char c : code) {
        // Case is folded by hand for ASCII, so the result does not depend on the C locale in
        // force.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return "";
        out += c;
    }
    return out;
}

std::vector<std::string> Localisation::LocalesFromEnvironment() {
    // The locale for messages is the first set of LC_ALL, LC_MESSAGES and LANG; LANGUAGE lists
    // preferences ahead of it, except under the plain "C" locale, as gettext does.
    std::string effective;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            effective = v;
            break;
        }
    std::vector<std::string> out;
    bool plain = effective == "C" || effective == "POSIX";
    // With LANGUAGE "it::fr" and LANG "de_DE" the result is "it", "fr", "de_DE"; the empty entry
    // is dropped.
    if (const char* list = std::getenv("LANGUAGE"); list && !plain) {
        std::string_view rest(list);
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            std::string_view item = rest.substr(0, colon);
            if (!item.empty()) out.emplace_back(item);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    if (!effective.empty()) out.push_back(effective);
    return out;
}

}  // namespace platform

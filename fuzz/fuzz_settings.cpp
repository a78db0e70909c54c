// The input is a settings file's content. Every stored entry is deciphered through the encrypted
// store, and the input itself is deciphered as one stored text; whatever part of the input loads
// must write itself back in a form that reloads clean and unchanged, and enciphering must invert
// deciphering.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "build_secrets.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"
#include "platform/settings_store.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Stores {
    Stores() {
        platform::log::SetQuiet(true);
        secure.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
    }
    platform::SettingsStore plain;
    platform::EncryptedSettings secure{plain};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Stores stores;
    platform::SettingsStore& plain = stores.plain;
    platform::EncryptedSettings& secure = stores.secure;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    plain.LoadFromText(text);
    {
        const std::string written = plain.ToText();
        platform::SettingsStore again;
        Check(again.LoadFromText(written));
        Check(again.ToText() == written);
    }
    for (const std::string& stored : plain.Keys()) {
        const std::string key = secure.Decipher(stored);
        (void)secure.HasKey(key);
        (void)secure.GetInt(key);
        (void)secure.GetFloat(key);
        (void)secure.GetString(key);
        (void)secure.Decipher(plain.GetString(stored));
    }
    (void)secure.Decipher(text);
    Check(secure.Decipher(secure.Encipher(text)) == text);
    return 0;
}

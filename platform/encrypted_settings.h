#pragma once
// The encrypted settings store: a layer over a SettingsStore in which every key and every value is
// kept enciphered, as text entries of the plain store. Every value is kept as text, so an integer
// written can be read back as a float.
//
// Enciphering is deterministic (one plain key always maps to the same stored key): the UTF-8 bytes
// are encrypted with DES-CBC and PKCS7 padding; the DES key is the first 8 bytes of
// PBKDF2-HMAC-SHA1(password, salt, 555 iterations), the IV the first 8 bytes of the salt; the
// stored text is standard padded Base64 of the salt bytes followed by the ciphertext. Deciphering
// takes the salt from the leading bytes (as many as the configured salt has), so text written with
// another salt of the same length still reads back.
//
// Failures never stop the caller: a text that cannot be enciphered is kept as it is, after the
// warning "Encrypt Exception: <reason>"; one that cannot be deciphered reads as the stored text
// itself, after "Decrypt Exception: <reason>". Neither the password nor the salt appear in any line.
//
// Before Open every operation writes the warning "Set Your Own Password & Salt!!!" and then works
// on plain text: keys and values are passed to the plain store unenciphered and read back as they
// are stored.
//
// Texts are handled as byte strings: bytes that are not valid UTF-8 go through unchanged.
// Main thread only; no locking.
#include <nettle/des.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace platform {

class EncryptedSettings {
public:
    explicit EncryptedSettings(SettingsStore& store) : store_(&store) {}

    EncryptedSettings(const EncryptedSettings&) = delete;
    EncryptedSettings& operator=(const EncryptedSettings&) = delete;

    // Derives the key once; a later Open replaces password and salt.
    void Open(std::string_view password, std::string_view salt);
    bool IsOpen() const { return open_; }

    bool HasKey(std::string_view key) const;
    // The numeric getters give the fallback when the key is absent or its text does not parse
    // completely as a decimal number (an int must fit in 32 bits, a float in float range).
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    void SetInt(std::string_view key, int value);      // decimal text
    void SetFloat(std::string_view key, float value);  // shortest round-trip text
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    bool Save();  // flushes the plain store

    // The plain store's merge rule (SettingsStore::MergeRule) over deciphered keys and values.
    using MergeRule = std::function<void(std::string_view key, const std::string& disk, std::string& mine)>;
    void SetMergeRule(MergeRule rule);

    // The at-rest routines themselves (also used by tests and the fuzz target).
    std::string Encipher(std::string_view text) const;
    std::string Decipher(std::string_view stored) const;

private:
    bool CheckOpen() const;  // writes the warning when not open
    std::string EncipherText(std::string_view text) const;
    std::string DecipherText(std::string_view stored) const;

    SettingsStore* store_;
    bool open_ = false;
    std::string password_;
    std::string salt_;
    des_ctx des_{};  // the key derived from password_ and salt_
};

}  // namespace platform

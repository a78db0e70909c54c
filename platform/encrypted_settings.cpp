#include "platform/encrypted_settings.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/pbkdf2.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "platform/core/log.h"

namespace platform {
namespace {

constexpr unsigned kIterations = 555;
constexpr std::size_t kBlock = DES_BLOCK_SIZE;

// Only fixed texts go into these: never the password, the salt or the data.
struct CipherError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const std::uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

void DesEncrypt(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void DesDecrypt(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void DeriveKey(std::string_view password, std::string_view salt, des_ctx& out) {
    std::uint8_t key[DES_KEY_SIZE];
    pbkdf2_hmac_sha1(password.size(), Bytes(password), kIterations, salt.size(), Bytes(salt), sizeof key, key);
    // A zero result only flags a weak key; the key is set all the same, and parity is not fixed.
    (void)des_set_key(&out, key);
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string ToBase64(const std::vector<std::uint8_t>& bytes) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), bytes.data());
    return out;
}

// Strict: whole groups of four, the standard alphabet, at most two '=' at the very end.
std::vector<std::uint8_t> FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) throw CipherError("Base64 text length is not a multiple of 4");
    std::size_t body = text.size();
    for (int i = 0; i < 2 && body > 0 && text[body - 1] == '='; ++i) --body;
    for (std::size_t i = 0; i < body; ++i) {
        if (!IsBase64Char(text[i])) throw CipherError("invalid Base64 character");
    }
    std::vector<std::uint8_t> out(BASE64_DECODE_LENGTH(text.size()));
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, out.data(), text.size(), text.data()) || !base64_decode_final(&ctx)) {
        throw CipherError("invalid Base64");
    }
    out.resize(length);
    return out;
}

template <typename T>
bool ParseWhole(std::string_view text, T& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

template <typename T>
std::string NumberText(T value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, ec == std::errc() ? end : buf);
}

}  // namespace

void EncryptedSettings::Open(std::string_view password, std::string_view salt) {
    password_ = password;
    salt_ = salt;
    DeriveKey(password_, salt_, des_);
    open_ = true;
}

bool EncryptedSettings::CheckOpen() const {
    if (!open_) log::Warning("Set Your Own Password & Salt!!!");
    return open_;
}

std::string EncryptedSettings::EncipherText(std::string_view text) const {
    if (!open_) return std::string(text);
    try {
        if (salt_.size() < kBlock) throw CipherError("the salt is shorter than the 8-byte IV");
        const std::size_t pad = kBlock - text.size() % kBlock;
        std::vector<std::uint8_t> plain(Bytes(text), Bytes(text) + text.size());
        plain.insert(plain.end(), pad, std::uint8_t(pad));

        std::vector<std::uint8_t> out(Bytes(salt_), Bytes(salt_) + salt_.size());
        out.resize(salt_.size() + plain.size());
        std::uint8_t iv[kBlock];
        std::copy_n(Bytes(salt_), kBlock, iv);
        cbc_encrypt(&des_, DesEncrypt, kBlock, iv, plain.size(), out.data() + salt_.size(), plain.data());
        return ToBase64(out);
    } catch (const std::exception& e) {
        log::Warning(std::string("Encrypt Exception: ") + e.what());
        return std::string(text);
    }
}

std::string EncryptedSettings::DecipherText(std::string_view stored) const {
    if (!open_) return std::string(stored);
    try {
        const std::vector<std::uint8_t> data = FromBase64(stored);
        if (data.size() < salt_.size()) throw CipherError("data shorter than the salt");
        if (salt_.size() < kBlock) throw CipherError("the salt is shorter than the 8-byte IV");
        const std::size_t length = data.size() - salt_.size();
        if (length == 0 || length % kBlock != 0) throw CipherError("ciphertext length is not a positive multiple of 8");

        const std::string_view salt(reinterpret_cast<const char*>(data.data()), salt_.size());
        des_ctx foreign{};
        const des_ctx* ctx = &des_;
        if (salt != salt_) {
            DeriveKey(password_, salt, foreign);
            ctx = &foreign;
        }
        std::uint8_t iv[kBlock];
        std::copy_n(data.data(), kBlock, iv);
        std::string plain(length, '\0');
        cbc_decrypt(ctx, DesDecrypt, kBlock, iv, length, reinterpret_cast<std::uint8_t*>(plain.data()),
                    data.data() + salt_.size());

        const std::size_t pad = std::uint8_t(plain.back());
        if (pad == 0 || pad > kBlock) throw CipherError("invalid PKCS7 padding");
        for (std::size_t i = length - pad; i < length; ++i) {
            if (std::uint8_t(plain[i]) != pad) throw CipherError("invalid PKCS7 padding");
        }
        plain.resize(length - pad);
        return plain;
    } catch (const std::exception& e) {
        log::Warning(std::string("Decrypt Exception: ") + e.what());
        return std::string(stored);
    }
}

std::string EncryptedSettings::Encipher(std::string_view text) const {
    CheckOpen();
    return EncipherText(text);
}

std::string EncryptedSettings::Decipher(std::string_view stored) const {
    CheckOpen();
    return DecipherText(stored);
}

bool EncryptedSettings::HasKey(std::string_view key) const {
    CheckOpen();
    return store_->HasKey(EncipherText(key));
}

std::string EncryptedSettings::GetString(std::string_view key, std::string_view fallback) const {
    CheckOpen();
    const std::string stored = EncipherText(key);
    if (!store_->HasKey(stored)) return std::string(fallback);
    return DecipherText(store_->GetString(stored));
}

int EncryptedSettings::GetInt(std::string_view key, int fallback) const {
    int value = 0;
    return ParseWhole(GetString(key), value) ? value : fallback;
}

float EncryptedSettings::GetFloat(std::string_view key, float fallback) const {
    float value = 0;
    return ParseWhole(GetString(key), value) ? value : fallback;
}

void EncryptedSettings::SetString(std::string_view key, std::string_view value) {
    CheckOpen();
    store_->SetString(EncipherText(key), EncipherText(value));
}

void EncryptedSettings::SetInt(std::string_view key, int value) { SetString(key, NumberText(value)); }

void EncryptedSettings::SetFloat(std::string_view key, float value) { SetString(key, NumberText(value)); }

void EncryptedSettings::DeleteKey(std::string_view key) {
    CheckOpen();
    store_->DeleteKey(EncipherText(key));
}

bool EncryptedSettings::Save() {
    CheckOpen();
    return store_->Save();
}

void EncryptedSettings::SetMergeRule(MergeRule rule) {
    if (!rule) {
        store_->SetMergeRule(nullptr);
        return;
    }
    store_->SetMergeRule(
        [this, rule = std::move(rule)](std::string_view key, const std::string& disk, std::string& mine) {
            std::string merged = DecipherText(mine);
            rule(DecipherText(key), DecipherText(disk), merged);
            mine = EncipherText(merged);
        });
}

}  // namespace platform

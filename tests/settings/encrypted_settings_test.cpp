#include "platform/encrypted_settings.h"

#include <gtest/gtest.h>
#include <nettle/base64.h>

#include <climits>
#include <string>
#include <vector>

#include "build_secrets.h"
#include "platform/core/log.h"
#include "platform/settings_store.h"
#include "temp_folder.h"

namespace {

using platform::EncryptedSettings;
using platform::SettingsStore;
using platform::log::CaptureSink;
using platform::log::Level;

constexpr std::string_view kPassword = build_secrets::kPrefsPassword;
constexpr std::string_view kSalt = build_secrets::kPrefsSalt;
constexpr bool kDefaultSecrets = kPassword == "Kx7dPq2mWz9rTb4nLs6v" && kSalt == "H3fJ8kQm2pXc5vRt9wYz";

// Computed independently of this code for the default password and salt.
struct Vector {
    std::string text;
    std::string stored;
};
const Vector kVectors[] = {
    {"FIRST_TIME_PLAY", "SDNmSjhrUW0ycFhjNXZSdDl3WXoxJh3XKm/N1dLVxUDCgNQY"},
    {"1", "SDNmSjhrUW0ycFhjNXZSdDl3WXp5uTfIISfiTA=="},
    {"0", "SDNmSjhrUW0ycFhjNXZSdDl3WXr0HDNOQoljPw=="},
    {"5x5", "SDNmSjhrUW0ycFhjNXZSdDl3WXp8Q6LYo9SQWg=="},
    {"", "SDNmSjhrUW0ycFhjNXZSdDl3WXrh731bfQXwPA=="},
};

std::string Base64(const std::string& bytes) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    return out;
}

std::string Unbase64(const std::string& text) {
    std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::size_t n = out.size();
    base64_decode_update(&ctx, &n, reinterpret_cast<std::uint8_t*>(out.data()), text.size(), text.data());
    out.resize(n);
    return out;
}

void ExpectNoSecretsIn(const CaptureSink& log) {
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        EXPECT_EQ(line.find(kSalt), std::string::npos) << line;
    }
}

class EncryptedSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::log::SetQuiet(true);
        secure_.Open(kPassword, kSalt);
    }
    SettingsStore plain_;
    EncryptedSettings secure_{plain_};
};

TEST_F(EncryptedSettingsTest, EnciphersKeysAndValuesToTheKnownStoredTexts) {
    if (!kDefaultSecrets) GTEST_SKIP() << "built with another password or salt";
    CaptureSink log;
    for (const Vector& v : kVectors) {
        EXPECT_EQ(secure_.Encipher(v.text), v.stored) << v.text;
        EXPECT_EQ(secure_.Decipher(v.stored), v.text) << v.text;
    }
    secure_.SetInt("FIRST_TIME_PLAY", 1);
    secure_.SetInt("5x5", 0);
    EXPECT_EQ(plain_.Keys(), (std::vector<std::string>{kVectors[0].stored, kVectors[3].stored}));
    EXPECT_EQ(plain_.GetString(kVectors[0].stored), kVectors[1].stored);
    EXPECT_EQ(plain_.GetString(kVectors[3].stored), kVectors[2].stored);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EncryptedSettingsTest, ValuesRoundTripAndSurviveSaveAndReload) {
    settings_test::TempFolder folder;
    const auto file = folder.Path() / "prefs.txt";
    const std::string texts[] = {"", "5x5", "Größe ✓ 日本語 🙂", std::string(1000, 'x'), "exactly8"};
    {
        SettingsStore plain(file);
        EncryptedSettings secure(plain);
        secure.Open(kPassword, kSalt);
        for (int v : {0, 1, -1, INT_MAX, INT_MIN}) secure.SetInt("int" + std::to_string(v), v);
        for (float v : {0.5f, -2.25f, 0.1f, 1e20f}) secure.SetFloat("float" + std::to_string(v), v);
        for (const std::string& t : texts) secure.SetString("text " + t, t);
        secure.SetInt("AUDIO_VOLUME_KEY", 1);
        ASSERT_TRUE(secure.Save());
    }
    CaptureSink log;
    SettingsStore plain(file);
    EncryptedSettings secure(plain);
    secure.Open(kPassword, kSalt);
    for (int v : {0, 1, -1, INT_MAX, INT_MIN}) EXPECT_EQ(secure.GetInt("int" + std::to_string(v)), v);
    for (float v : {0.5f, -2.25f, 0.1f, 1e20f}) EXPECT_EQ(secure.GetFloat("float" + std::to_string(v)), v);
    for (const std::string& t : texts) EXPECT_EQ(secure.GetString("text " + t), t);
    EXPECT_TRUE(secure.HasKey("AUDIO_VOLUME_KEY"));
    EXPECT_EQ(secure.GetFloat("AUDIO_VOLUME_KEY"), 1.0f);  // an integer reads back as a float
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EncryptedSettingsTest, AbsentOrUnparsableValuesReadAsZero) {
    EXPECT_FALSE(secure_.HasKey("5x5"));
    EXPECT_EQ(secure_.GetInt("5x5"), 0);
    EXPECT_EQ(secure_.GetFloat("5x5"), 0.0f);
    EXPECT_EQ(secure_.GetFloat("5x5", 1.0f), 1.0f);
    const std::string unparsable[] = {"", "abc", "12abc", " 1", "1.5", "99999999999"};
    for (const std::string& text : unparsable) {
        secure_.SetString("k", text);
        EXPECT_EQ(secure_.GetInt("k"), 0) << text;
    }
    for (std::string_view text : {"", "abc", "1.5.2", "1e50", "0x10"}) {
        secure_.SetString("k", text);
        EXPECT_EQ(secure_.GetFloat("k"), 0.0f) << text;
    }
    secure_.SetString("k", "1.5");
    EXPECT_EQ(secure_.GetFloat("k"), 1.5f);
}

TEST_F(EncryptedSettingsTest, UndecipherableTextWarnsAndIsReturnedUnchanged) {
    const std::string salt(kSalt);
    const std::string one = secure_.Encipher("1");
    std::string badPadding = Unbase64(secure_.Encipher("FIRST_TIME_PLAY"));  // 15 bytes + one padding byte
    badPadding[badPadding.size() - 9] ^= 0x01 ^ 0x09;                        // the last plain byte becomes 9
    const std::string cases[] = {
        "",                                          // nothing at all
        "not Base64!",                               // bad characters
        one.substr(0, one.size() - 2),               // padding stripped
        "A" + one.substr(1, one.size() - 3) + "=A",  // '=' inside
        Base64(salt.substr(0, 10)),                  // shorter than the salt
        Base64(salt),                                // no ciphertext
        Base64(salt + "12345"),                      // ciphertext not a multiple of 8
        Base64(badPadding),
    };
    for (const std::string& stored : cases) {
        CaptureSink log;
        EXPECT_EQ(secure_.Decipher(stored), stored);
        ASSERT_EQ(log.Lines().size(), 1u) << stored;
        EXPECT_TRUE(log.Lines(Level::Warning)[0].starts_with("Decrypt Exception: ")) << log.Lines()[0];
        ExpectNoSecretsIn(log);
    }
    // Through the store: a damaged value reads as 0.
    plain_.SetString(secure_.Encipher("5x5"), Base64(badPadding));
    CaptureSink log;
    EXPECT_EQ(secure_.GetInt("5x5"), 0);
    EXPECT_EQ(log.Lines(Level::Warning).size(), 1u);
}

TEST_F(EncryptedSettingsTest, TextWrittenWithAnotherSaltOfTheSameLengthReadsBack) {
    SettingsStore otherPlain;
    EncryptedSettings other(otherPlain);
    other.Open(kPassword, "ZZZZZZZZZZZZZZZZZZZZ");
    const std::string stored = other.Encipher("5x5");
    EXPECT_NE(stored, secure_.Encipher("5x5"));
    EXPECT_EQ(secure_.Decipher(stored), "5x5");
}

TEST_F(EncryptedSettingsTest, UseBeforeOpenWarnsAndPassesPlainTextThrough) {
    SettingsStore plain;
    EncryptedSettings secure(plain);
    CaptureSink log;
    secure.SetInt("FIRST_TIME_PLAY", 1);
    EXPECT_EQ(log.Count("Set Your Own Password & Salt!!!"), 1);
    EXPECT_EQ(plain.GetString("FIRST_TIME_PLAY"), "1");
    EXPECT_EQ(secure.GetInt("FIRST_TIME_PLAY"), 1);
    EXPECT_EQ(log.Count("Set Your Own Password & Salt!!!"), 2);
    EXPECT_EQ(log.Lines().size(), 2u);

    secure.Open(kPassword, kSalt);
    EXPECT_FALSE(secure.HasKey("FIRST_TIME_PLAY"));
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(EncryptedSettingsTest, SaltTooShortForTheIvKeepsPlainTextWithAWarning) {
    SettingsStore plain;
    EncryptedSettings secure(plain);
    secure.Open(kPassword, "abc");
    CaptureSink log;
    secure.SetInt("5x5", 3);
    EXPECT_EQ(log.Lines(Level::Warning),
              (std::vector<std::string>(2, "Encrypt Exception: the salt is shorter than the 8-byte IV")));
    EXPECT_EQ(plain.GetString("5x5"), "3");
    ExpectNoSecretsIn(log);
}

}  // namespace

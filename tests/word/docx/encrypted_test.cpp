// Password-protected packages: the cryptographic pieces against published
// test vectors, whole packages encrypted by the fixture maker and opened
// again, the descriptor's refusals in their order, and the wiping of key
// material.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "agile_encrypt.h"
#include "docx/crypto.h"
#include "docx/encrypted.h"
#include "platform/cfb_writer.h"
#include "platform/zip_writer.h"

namespace tressel::docx {
namespace {

using drel::fixtures::AgileOptions;
using drel::fixtures::AgileStreams;

// Reads two digits per byte, so "e900" gives E9 00. An odd last digit is dropped, and a pair that
// doesn't start like a number makes std::stoi throw.
std::vector<uint8_t> hex(std::string_view h) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return out;
}

// Copies a result into an ordinary vector, so that a buffer of another container type can be
// compared with the expected bytes by ==.
template <typename Buffer>
std::vector<uint8_t> plain(const Buffer& b) {
    return std::vector<uint8_t>(b.begin(), b.end());
}

// A view, not a copy: the characters must outlive the span, as the string literals passed here do.
std::span<const uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

std::string error_text(const DocxError& e) { return fmt_docx_error(e); }

// Builds a ZIP with two parts, the count that the opening tests check later. The i / 13 term
// shifts the letters by one more step after every 13, so the body doesn't simply repeat every 26
// bytes, and the same filler always gives the same body.
std::vector<uint8_t> sample_package(size_t filler = 5000) {
    drel::platform::ZipWriter w;
    w.add("[Content_Types].xml", "<Types/>");
    std::string body(filler, 'x');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    w.add("word/document.xml", body);
    return *w.finish();
}

TEST(AgileCrypto, PublishedVectors) {
    // RFC 4231 test case 2 (HMAC-SHA-256) and FIPS 180 "abc".
    EXPECT_EQ(hmac_digest(HashAlgorithm::Sha256, bytes_of("Jefe"), bytes_of("what do ya want for nothing?")),
              hex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
    // The message comes in three parts, one of them empty, and must give the digest of "abc" in
    // one piece: neither the cuts nor the empty part may leave a trace.
    EXPECT_EQ(digest_parts(HashAlgorithm::Sha1, {bytes_of("a"), bytes_of(""), bytes_of("bc")}),
              hex("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(digest_parts(HashAlgorithm::Sha384, {bytes_of("abc")}).size(), 48u);
    // NIST SP 800-38A F.2.2 (CBC-AES128 decryption), first two blocks.
    const auto key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const auto iv = hex("000102030405060708090a0b0c0d0e0f");
    const auto ct = hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
    // 32 bytes in, 32 bytes out: the function strips no padding, so cutting the plaintext to its
    // real length is left to the caller.
    auto pt = aes_cbc_decrypt(key, iv, ct);
    ASSERT_TRUE(pt);
    EXPECT_EQ(plain(*pt), hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"));
    // Zero blocks is a whole number of blocks, so empty ciphertext is a success with an empty
    // result, not an error.
    auto empty = aes_cbc_decrypt(key, iv, {});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(AgileCrypto, DecryptRefusalsInOrder) {
    // Each row mends the fault that the row before it reported and keeps the others. That pins the
    // order of the checks: key length first (20 bytes are the 160 bits in the message), then the
    // ciphertext length, then the initialization vector.
    const std::vector<uint8_t> k16(16), k20(20), iv16(16), iv8(8), ct15(15), ct32(32);
    struct Case {
        // References, so the vectors declared above have to stay alive until the loop is done.
        const std::vector<uint8_t>& key;
        const std::vector<uint8_t>& iv;
        const std::vector<uint8_t>& ct;
        const char* text;
    } cases[] = {
        {k20, iv8, ct15, "encrypted document: unsupported AES key length 160 bits"},
        {k16, iv8, ct15, "encrypted document: encrypted data isn't a whole number of blocks"},
        {k16, iv8, ct32, "encrypted document: bad initialization vector"},
    };
    for (const Case& c : cases) {
        auto r = aes_cbc_decrypt(c.key, c.iv, c.ct);
        ASSERT_FALSE(r);
        EXPECT_EQ(error_text(r.error()), c.text);
    }
}

TEST(AgileCrypto, PasswordHashAndFitting) {
    const auto salt = hex("00112233445566778899aabbccddeeff");
    // Spin count 0: the digest of salt and UTF-16LE password only.
    EXPECT_EQ(plain(hash_password(HashAlgorithm::Sha1, salt, "ab", 0)),
              digest_parts(HashAlgorithm::Sha1, {salt, hex("61006200")}));
    // One round: digest(LE32(0) + H0).
    const auto h0 = digest_parts(HashAlgorithm::Sha256, {salt, hex("61006200")});
    EXPECT_EQ(plain(hash_password(HashAlgorithm::Sha256, salt, "ab", 1)),
              digest_parts(HashAlgorithm::Sha256, {hex("00000000"), h0}));
    // An astral character is a surrogate pair, low byte first; the empty password has no bytes.
    EXPECT_EQ(plain(password_utf16le("\xF0\x9F\x98\x80")), hex("3dd800de"));
    EXPECT_EQ(plain(password_utf16le("é")), hex("e900"));
    EXPECT_TRUE(password_utf16le("").empty());
    // SHA-1 keys of 32 bytes end in twelve 0x36; SHA-512 is cut; IVs cut to 16.
    const auto key = derive_agile_key(HashAlgorithm::Sha1, h0, kBlockKeyKeyValue, 32);
    ASSERT_EQ(key.size(), 32u);
    EXPECT_TRUE(std::all_of(key.begin() + 20, key.end(), [](uint8_t b) { return b == 0x36; }));
    // Builds the expected key by hand: password hash first, block key second, then the first 16 of
    // the 64 digest bytes. Hashing the two in the other order would give another key.
    std::vector<uint8_t> cut = digest_parts(HashAlgorithm::Sha512, {h0, kBlockKeyKeyValue});
    cut.resize(16);
    EXPECT_EQ(plain(derive_agile_key(HashAlgorithm::Sha512, h0, kBlockKeyKeyValue, 16)), cut);
    // The SHA-1 digest has 20 bytes, so four are cut off here; only the length is checked, not the
    // value.
    EXPECT_EQ(derive_agile_iv(HashAlgorithm::Sha1, salt, hex("01000000"), 16).size(), 16u);
}

// Whole packages: every hash and key size, passwords with non-ASCII and
// astral characters, and the outcomes of wrong, absent and empty passwords.
TEST(EncryptedPackage, RoundTripsAndPasswordOutcomes) {
    const auto package = sample_package();
    // In each pair the digest is at least as long as the key, for example 20 bytes of SHA-1 for a
    // 16-byte key. Padding a short digest is therefore not reached through these files, but only
    // in the direct test of derive_agile_key above.
    struct Config {
        HashAlgorithm hash;
        uint32_t key_bits;
    } configs[] = {{HashAlgorithm::Sha1, 128}, {HashAlgorithm::Sha256, 192}, {HashAlgorithm::Sha512, 256},
                   {HashAlgorithm::Sha384, 128}};
    for (const Config& c : configs) {
        for (const char* password : {"Pässwörd1", "p\xF0\x9F\x98\x80w", ""}) {
            SCOPED_TRACE(std::string(password) + " " + std::to_string(c.key_bits));
            const AgileOptions o{c.hash, c.key_bits, 1000, true};
            auto file = drel::fixtures::encrypt_agile_package(package, password, o);
            ASSERT_TRUE(file) << file.error();
            ASSERT_TRUE(is_encrypted_package(*file));
            auto dec = read_encrypted_package(*file, std::string_view(password));
            ASSERT_TRUE(dec) << error_text(dec.error());
            EXPECT_EQ(plain(*dec), package);
            // Goes one step further than the call above: the decrypted bytes are also unzipped,
            // and the two parts of the sample package must come out.
            auto parts = open_package_with_password(*file, std::string_view(password));
            ASSERT_TRUE(parts);
            EXPECT_EQ(parts->size(), 2u);

            // Differs from the first password only by its two umlauts, so a conversion that lost
            // the accents would be caught here.
            auto wrong = read_encrypted_package(*file, std::string_view("Password1"));
            ASSERT_FALSE(wrong);
            EXPECT_EQ(wrong.error(), DocxError::password_incorrect());
            // No password and an empty password are different things. In the pass where the file
            // is encrypted with "", that empty password opens it, yet nullopt must still be
            // answered with a request for one.
            auto none = read_encrypted_package(*file, std::nullopt);
            ASSERT_FALSE(none);
            EXPECT_EQ(none.error(), DocxError::password_required());
        }
    }
}

TEST(EncryptedPackage, SegmentBoundaries) {
    // Sizes of no segment, one block, whole 4,096-byte segments, and one byte past the first and
    // the third segment, where a last segment holds a single byte of data.
    for (size_t size : {size_t{0}, size_t{16}, size_t{4096}, size_t{4097}, size_t{8192}, size_t{12289}}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> data(size);
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
        auto streams = drel::fixtures::encrypt_agile_streams(data, "pw", {HashAlgorithm::Sha256, 128, 10, true});
        ASSERT_TRUE(streams);
        // An 8-byte size comes first, then the data rounded up to whole 16-byte blocks: 4,097
        // bytes take 257 blocks, or 4,112 bytes, and 4,120 with the prefix. Empty data leaves the
        // prefix alone.
        EXPECT_EQ(streams->encrypted_package.size(), 8 + (size + 15) / 16 * 16);
        auto file = drel::fixtures::agile_compound_file(*streams);
        auto dec = read_encrypted_package(*file, std::string_view("pw"));
        ASSERT_TRUE(dec) << error_text(dec.error());
        // Also checks that the block padding is cut off again: for 4,097 bytes, the last 15 of the
        // 4,112 decrypted ones must go.
        EXPECT_EQ(plain(*dec), data);
    }
}

// A damaged package: the integrity check speaks first; without it, a cut
// stream is truncated and ciphertext past the declared size is ignored.
TEST(EncryptedPackage, DamageAndTruncation) {
    const auto package = sample_package();
    auto with = drel::fixtures::encrypt_agile_streams(package, "pw", {HashAlgorithm::Sha512, 256, 50, true});
    auto without = drel::fixtures::encrypt_agile_streams(package, "pw", {HashAlgorithm::Sha512, 256, 50, false});
    ASSERT_TRUE(with && without);
    // Takes the streams by value and wraps them in a new compound file each time, so the container
    // is intact and the damage lies in the stream alone.
    auto outcome = [](AgileStreams s) {
        auto file = drel::fixtures::agile_compound_file(s);
        auto r = read_encrypted_package(*file, std::string_view("pw"));
        return r ? std::string("ok") : error_text(r.error());
    };
    const std::string integrity = "encrypted document: the document is damaged (its integrity check failed)";
    const std::string truncated = "encrypted document: the encrypted package is truncated";

    AgileStreams flipped = *with;
    // Offset 100 is past the 8-byte size, so a single bit of ciphertext changes while the declared
    // size stays right.
    flipped.encrypted_package[100] ^= 0x01;
    EXPECT_EQ(outcome(flipped), integrity);
    AgileStreams cut = *with;
    // Removes one whole block, so what is left still divides into blocks and the length alone
    // doesn't betray the cut to the cipher.
    cut.encrypted_package.resize(cut.encrypted_package.size() - 16);
    EXPECT_EQ(outcome(cut), integrity);
    AgileStreams extra = *with;
    // The integrity check covers the whole stream, also the bytes past the declared size; without
    // that check the same kind of tail is accepted further down.
    extra.encrypted_package.insert(extra.encrypted_package.end(), 16, 0);
    EXPECT_EQ(outcome(extra), integrity);

    AgileStreams cut_plain = *without;
    cut_plain.encrypted_package.resize(cut_plain.encrypted_package.size() - 16);
    EXPECT_EQ(outcome(cut_plain), truncated);
    AgileStreams tiny = *without;
    // One byte short of the size field itself, so there isn't even a declared size to read.
    tiny.encrypted_package.resize(7);
    EXPECT_EQ(outcome(tiny), truncated);
    AgileStreams extra_plain = *without;
    extra_plain.encrypted_package.insert(extra_plain.encrypted_package.end(), 32, 0xEE);
    EXPECT_EQ(outcome(extra_plain), "ok");
    AgileStreams huge = *without;
    // The declared size becomes 2^64 - 1. Adding 15 to round that up to blocks would wrap around
    // to a small number, so the size has to be compared with the data in a way that can't
    // overflow.
    std::fill(huge.encrypted_package.begin(), huge.encrypted_package.begin() + 8, 0xFF);
    EXPECT_EQ(outcome(huge), truncated);
}

TEST(EncryptedPackage, Detection) {
    const auto package = sample_package(10);
    EXPECT_FALSE(is_encrypted_package(package));
    // The first seven of the eight signature bytes of a compound file: input shorter than the
    // signature must be answered with false.
    EXPECT_FALSE(is_encrypted_package(std::vector<uint8_t>{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}));
    const std::vector<uint8_t> data(10, 1);
    auto one = drel::platform::write_compound_file(
        std::vector<drel::platform::CfbStreamInput>{{"EncryptionInfo", data}, {"Other", data}});
    // Both streams are needed; EncryptionInfo beside some other stream isn't enough.
    EXPECT_FALSE(is_encrypted_package(*one));
    // Here EncryptionInfo is a storage with a stream inside it, not a stream, so the right name
    // with the wrong kind of entry doesn't count.
    auto storage = drel::platform::write_compound_file(std::vector<drel::platform::CfbStreamInput>{
        {"EncryptionInfo/x", data}, {"EncryptedPackage", data}});
    EXPECT_FALSE(is_encrypted_package(*storage));
    // Not encrypted: opened as it is, with or without a password.
    auto parts = open_package_with_password(package, std::nullopt);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->size(), 2u);
}

// A descriptor of a freshly made file, edited, and what its reading says.
class Descriptor : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = drel::fixtures::encrypt_agile_streams(sample_package(100), "pw", {HashAlgorithm::Sha1, 128, 10, true});
        ASSERT_TRUE(s);
        streams_ = *s;
        // The first 8 bytes of the stream precede the XML. They are kept in streams_, and the
        // tests edit the XML as text.
        xml_.assign(streams_.encryption_info.begin() + 8, streams_.encryption_info.end());
    }
    // The outcome after replacing the first `from` in the descriptor by `to`
    // (or, with an empty `from`, with the whole descriptor replaced by `to`).
    std::string with(std::string_view from, std::string_view to, std::optional<std::string_view> password = "x") {
        // The default password "x" is deliberately not the "pw" of the fixture. A descriptor that
        // is read to the end without complaint therefore shows as PasswordIncorrect, and this is
        // what the tables below use as the sign of acceptance.
        std::string xml = xml_;
        if (from.empty()) {
            xml = std::string(to);
        } else {
            const size_t at = xml.find(from);
            // An ASSERT can't be used in a function that returns a string, so a missing text is
            // recorded as a failure and the descriptor goes on unedited.
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) xml.replace(at, from.size(), to);
        }
        AgileStreams s = streams_;
        // Keeps the 8 bytes before the XML and puts the edited descriptor after them, so the
        // version stays as the fixture maker wrote it.
        s.encryption_info.resize(8);
        s.encryption_info.insert(s.encryption_info.end(), xml.begin(), xml.end());
        auto file = drel::fixtures::agile_compound_file(s);
        auto r = read_encrypted_package(*file, password);
        if (r) return "ok";
        if (r.error().kind == DocxError::Kind::PasswordRequired) return "PasswordRequired";
        if (r.error().kind == DocxError::Kind::PasswordIncorrect) return "PasswordIncorrect";
        return error_text(r.error());
    }
    // Returns the first occurrence as name="value", quotes included, ready to be handed to with()
    // as the text to replace. The search is for plain text and has no answer for a missing
    // attribute, so the name must be present.
    std::string attr(std::string_view name) const {
        const size_t at = xml_.find(std::string(name) + "=\"");
        const size_t start = at + name.size() + 2;
        return xml_.substr(at, xml_.find('"', start) + 1 - at);
    }
    AgileStreams streams_;
    std::string xml_;
};

TEST_F(Descriptor, RefusalTable) {
    const std::string key_attr = "<p:encryptedKey ";
    // Each row changes one place, the first match, and must give its own message. Names of ciphers
    // and hashes are matched loosely ("aes", "sha-1"), and a number may have spaces and a plus
    // sign. A spinCount of 10000001 is a number over the limit, but 4294967296, or 2^32, doesn't
    // fit 32 bits and is reported as bad. A missing cipherAlgorithm reads as an empty name, hence
    // the two spaces in its message.
    struct Case {
        std::string from, to;
        std::string outcome;
    } cases[] = {
        {"", "", "malformed XML: no root element"},
        {"<encryption ", "<encryptionInfo ", "encrypted document: EncryptionInfo has no <encryption> element"},
        {"<keyData ", "<keyDatum ", "encrypted document: EncryptionInfo has no keyData"},
        {"cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"aes\"", "PasswordIncorrect"},
        {"cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"AES-256\"", "encrypted document: the AES-256 cipher isn't supported"},
        {"cipherAlgorithm=\"AES\"", "", "encrypted document: the  cipher isn't supported"},
        {"ChainingModeCBC", "ChainingModeCFB", "encrypted document: the ChainingModeCFB chaining mode isn't supported"},
        {"hashAlgorithm=\"SHA1\"", "hashAlgorithm=\"MD5\"", "encrypted document: the MD5 hash algorithm isn't supported"},
        {"hashAlgorithm=\"SHA1\"", "hashAlgorithm=\"sha-1\"", "PasswordIncorrect"},
        {"hashSize=\"20\"", "hashSize=\"64\"", "encrypted document: hashSize doesn't match the hash algorithm"},
        {"hashSize=\"20\"", "hashSize=\" +20 \"", "PasswordIncorrect"},
        {"hashSize=\"20\"", "hashSize=\"+\"", "encrypted document: bad hashSize"},
        {"keyBits=\"128\"", "keyBits=\"512\"", "encrypted document: unsupported AES key size 512"},
        {"blockSize=\"16\"", "blockSize=\"32\"", "encrypted document: AES needs a block size of 16, not 32"},
        {"blockSize=\"16\"", "blockSize=\"1x\"", "encrypted document: bad blockSize"},
        {"saltSize=\"16\"", "saltSize=\"15\"", "encrypted document: the salt doesn't match saltSize"},
        {"spinCount=\"10\"", "spinCount=\"10000001\"", "encrypted document: spinCount 10000001 is over the allowed maximum"},
        {"spinCount=\"10\"", "spinCount=\"-5\"", "encrypted document: bad spinCount"},
        {"spinCount=\"10\"", "spinCount=\"4294967296\"", "encrypted document: bad spinCount"},
        {"encryptedHmacKey=", "encryptedHmacKeyX=", "encrypted document: encryptedHmacKey is missing"},
        {"encryptedKeyValue=\"", "encryptedKeyValue=\"!", "encrypted document: encryptedKeyValue isn't valid base64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        // An empty text to replace would also be the sign for replacing the whole descriptor, so
        // this row stands for an empty one.
        if (c.from.empty()) {
            EXPECT_EQ(with("", ""), c.outcome);
        } else {
            EXPECT_EQ(with(c.from, c.to), c.outcome);
        }
    }
    // The first keyData's salt, decoded before saltSize is read: split over
    // lines it decodes; without its "=" it is refused.
    const std::string salt = attr("saltValue");
    std::string split = salt;
    // The name, the equals sign and the quote take 11 characters, so position 12 is just after the
    // first base64 character and the white space falls inside the data.
    split.insert(12, "\r\n \t");
    EXPECT_EQ(with(salt, split), "PasswordIncorrect");
    // The character before the closing quote is at size() - 2. Sixteen salt bytes encode to 24
    // characters that end in two "=", and the loop takes away both.
    std::string unpadded = salt;
    while (unpadded[unpadded.size() - 2] == '=') unpadded.erase(unpadded.size() - 2, 1);
    EXPECT_EQ(with(salt, unpadded), "encrypted document: saltValue isn't valid base64");
    // An empty salt with saltSize 0.
    std::string empty_salt = xml_;
    // Size and salt now agree at zero and are refused all the same: an empty salt isn't
    // acceptable, even when it is declared.
    empty_salt.replace(empty_salt.find("saltSize=\"16\""), 13, "saltSize=\"0\"");
    empty_salt.replace(empty_salt.find(salt), salt.size(), "saltValue=\"\"");
    EXPECT_EQ(with("", empty_salt), "encrypted document: the salt doesn't match saltSize");
    // A valid descriptor without a password: PasswordRequired, also when the package is damaged.
    EXPECT_EQ(with("spinCount=\"10\"", "spinCount=\"10000000\"", std::nullopt), "PasswordRequired");
    // Certificate encryptors only, then a certificate one before the password one.
    std::string cert = xml_;
    const size_t k = cert.find("spinCount=");
    // Only the 9 letters are replaced, so the equals sign stays and the attribute becomes
    // spinCountX. A key encryptor without spinCount isn't taken for a password one, and with no
    // other in the list the file counts as protected by certificate only.
    cert.replace(k, 9, "spinCountX");
    EXPECT_EQ(with("", cert),
              "encrypted document: this file isn't protected with a password (only certificate encryption is listed)");
    const size_t ke = xml_.find("<keyEncryptor ");
    std::string two = xml_;
    // The added encryptor has no spinCount either and stands first, so the reader has to pass over
    // it and go on to the password one behind it.
    two.insert(ke, "<keyEncryptor uri=\"c\"><c:encryptedKey xmlns:c=\"urn:c\" certVerifier=\"AA==\"/></keyEncryptor>");
    EXPECT_EQ(with("", two), "PasswordIncorrect");
    // Prefixed root.
    std::string prefixed = xml_;
    // The replaced texts are 12 and 13 characters long, and both tags must change together or the
    // XML would no longer be well formed. The element is then known by its local name, whatever
    // its prefix.
    prefixed.replace(prefixed.find("<encryption "), 12, "<e:encryption xmlns:e=\"urn:e\" ");
    prefixed.replace(prefixed.rfind("</encryption>"), 13, "</e:encryption>");
    EXPECT_EQ(with("", prefixed), "PasswordIncorrect");
    // No keyEncryptors element.
    std::string no_encryptors = xml_;
    const size_t a = no_encryptors.find("<keyEncryptors>");
    // The 16 is the length of the closing tag, so the element goes as a whole and the rest stays
    // well-formed XML.
    const size_t b = no_encryptors.find("</keyEncryptors>") + 16;
    no_encryptors.erase(a, b - a);
    EXPECT_EQ(with("", no_encryptors), "encrypted document: EncryptionInfo has no keyEncryptors");
}

TEST_F(Descriptor, VersionsAndStreamLimits) {
    // Unlike with(), takes both streams raw, so that the bytes before the XML can be changed or
    // cut as well.
    auto outcome = [&](std::vector<uint8_t> info, std::vector<uint8_t> package) {
        auto file = drel::fixtures::agile_compound_file({std::move(info), std::move(package)});
        auto r = read_encrypted_package(*file, std::string_view("x"));
        if (r) return std::string("ok");
        if (r.error().kind == DocxError::Kind::PasswordIncorrect) return std::string("PasswordIncorrect");
        return error_text(r.error());
    };
    const std::string standard =
        "encrypted document: this file uses Standard encryption (Office 2007), which MIRN WORD can't open yet";
    const std::string extensible = "encrypted document: this file uses extensible encryption, which MIRN WORD can't open";
    // The minor number picks the scheme, but only together with certain major ones: 2 means
    // Standard for majors 2 to 4, and 3 means extensible for majors 3 and 4. So 2.3 is as unknown
    // as 1.0.
    struct Version {
        uint8_t major, minor;
        std::string text;
    } versions[] = {{2, 2, standard},
                    {3, 2, standard},
                    {4, 2, standard},
                    {3, 3, extensible},
                    {4, 3, extensible},
                    {2, 3, "encrypted document: unknown encryption version 2.3"},
                    {3, 4, "encrypted document: unknown encryption version 3.4"},
                    {4, 5, "encrypted document: unknown encryption version 4.5"},
                    {1, 0, "encrypted document: unknown encryption version 1.0"}};
    for (const Version& v : versions) {
        std::vector<uint8_t> info = streams_.encryption_info;
        // Both numbers are 16-bit, low byte first, at offsets 0 and 2. The upper bytes are already
        // zero, so setting the low ones is enough.
        info[0] = v.major;
        info[2] = v.minor;
        EXPECT_EQ(outcome(info, streams_.encrypted_package), v.text);
    }
    // Three bytes end in the middle of the minor version. The next case has the version complete
    // but too little after it for any XML, and fails later, in the XML reader.
    EXPECT_EQ(outcome({4, 0, 4}, streams_.encrypted_package), "encrypted document: EncryptionInfo is truncated");
    EXPECT_EQ(outcome({4, 0, 4, 0, 0x40, 0}, streams_.encrypted_package), "malformed XML: no root element");
    // The descriptor's stream limit: exactly 1 MiB passes to the descriptor, one byte more does not.
    std::vector<uint8_t> big = streams_.encryption_info;
    // Spaces after the root element are allowed in XML, so the padding changes the length of the
    // stream and nothing that the descriptor says.
    big.resize(kEncryptionInfoLimit, ' ');
    EXPECT_EQ(outcome(big, streams_.encrypted_package), "PasswordIncorrect");
    big.push_back(' ');
    EXPECT_EQ(outcome(big, streams_.encrypted_package), "limit exceeded: EncryptionInfo is too large");
    // A compound file that is not readable.
    std::vector<uint8_t> broken = *drel::fixtures::agile_compound_file(streams_);
    // The signature is untouched, so the file is still taken for a compound file and fails when it
    // is read. The reader's own words follow the bracket and aren't pinned, hence the comparison
    // of the start alone.
    broken[30] = 0x20;  // sector shift
    auto r = read_encrypted_package(broken, std::string_view("x"));
    ASSERT_FALSE(r);
    EXPECT_TRUE(error_text(r.error()).starts_with("encrypted document: not a readable compound file (")) << error_text(r.error());
}

// A document that the office suite saved with a password in its "Standard"
// scheme (tools/make_standard_encrypted.py --sample): refused by name, with
// and without a password.
TEST(EncryptedPackage, StandardEncryptionFromTheOfficeSuite) {
    const auto path = std::filesystem::path(DREL_SOURCE_DIR) / "tests" / "fixtures" / "docx" / "standard-encrypted.docx";
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can't be opened reads as empty, so this stops with its path before the detection
    // can fail for a less obvious reason.
    ASSERT_FALSE(bytes.empty()) << path;
    ASSERT_TRUE(is_encrypted_package(bytes));
    const std::string text =
        "encrypted document: this file uses Standard encryption (Office 2007), which MIRN WORD can't open yet";
    // The same refusal both times means that the scheme is looked at before the password. In the
    // other order, the call without one would ask for a password that can't help.
    for (std::optional<std::string_view> password : {std::optional<std::string_view>(), std::optional<std::string_view>("Pässwörd1")}) {
        auto r = open_package_with_password(bytes, password);
        ASSERT_FALSE(r);
        EXPECT_EQ(error_text(r.error()), text);
    }
}

// Every block that a wiping buffer releases holds only zeros, on success and
// on each kind of failure.
std::vector<size_t>* g_released = nullptr;
// Never goes back to false during a run: one nonzero byte in any released block is remembered
// until the final check. Globals are needed because the hook is a plain function pointer and
// carries no context.
bool g_nonzero = false;
void check_released(const uint8_t* data, size_t size) {
    // Without a list the sizes aren't recorded, but the bytes are still examined. The list is an
    // ordinary vector, so its own growth doesn't call the hook again.
    if (g_released) g_released->push_back(size);
    for (size_t i = 0; i < size; ++i) g_nonzero = g_nonzero || data[i] != 0;
}

TEST(EncryptedPackage, KeyMaterialIsWiped) {
    std::vector<size_t> released;
    // The list and the flag are set before the hook is installed, so the first release already
    // finds both ready.
    g_released = &released;
    g_nonzero = false;
    set_wipe_release_hook(&check_released);
    const auto package = sample_package();
    auto s = drel::fixtures::encrypt_agile_streams(package, "pw", {HashAlgorithm::Sha256, 256, 20, true});
    auto file = drel::fixtures::agile_compound_file(*s);
    // Forgets the sizes released while the fixture was made, so that the counts below belong to
    // the opening alone. The flag isn't reset, so any nonzero block seen up to here still fails
    // the test.
    released.clear();
    EXPECT_TRUE(open_package_with_password(*file, std::string_view("pw")));
    // Password bytes, hash, three keys, verifier input and hash, key value,
    // package key, HMAC key and value, and the decrypted package itself.
    EXPECT_GE(released.size(), 10u);
    // Counts alone could be met by keys and hashes, so one block has to be large enough for the
    // whole decrypted package.
    EXPECT_TRUE(std::any_of(released.begin(), released.end(), [&](size_t n) { return n >= package.size(); }));
    released.clear();
    // A wrong password stops the work before the package key is recovered, so fewer buffers are
    // expected. The counts are lower bounds, and an additional wiped buffer doesn't break them.
    EXPECT_FALSE(read_encrypted_package(*file, std::string_view("wrong")));
    EXPECT_GE(released.size(), 4u);
    AgileStreams damaged = *s;
    // The password is right this time and the ciphertext is damaged, so the failure comes later,
    // at the integrity check, with more key material in memory than in the case above.
    damaged.encrypted_package[40] ^= 1;
    released.clear();
    EXPECT_FALSE(read_encrypted_package(*drel::fixtures::agile_compound_file(damaged), std::string_view("pw")));
    EXPECT_GE(released.size(), 6u);
    // The list is a local variable, so the hook and the pointer must be gone before it is
    // destroyed; otherwise a release in a later test would write to a dead vector. The checks
    // above are EXPECTs, which don't return early and skip this.
    set_wipe_release_hook(nullptr);
    g_released = nullptr;
    EXPECT_FALSE(g_nonzero);
}

}  // namespace
}  // namespace tressel::docx

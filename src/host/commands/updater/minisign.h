// Signatures in minisign's format, checked with libsodium, so a release is signed with the
// standard minisign tool: Ed25519 over the file's BLAKE2b-512 hash (the tool's default "ED"
// form), plus a global signature binding the trusted comment to it. The legacy "Ed" form
// signs the file itself, which Ed25519 can check only with the whole file in memory; it is
// read but refused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::host::updater {

struct PublicKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

struct Signature {
    bool prehashed = true; // "ED": the signed message is BLAKE2b-512 of the file; else "Ed"
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 64> signature{};
    std::string trusted_comment;
    std::array<unsigned char, 64> global_signature{};
};

// Both accept the file's text (comment line and base64 line) or that whole text once more
// in base64, as update manifests carry it; the key also as its bare base64 line. Throw
// vantrel::Error when the text is not in the format.
PublicKey parse_public_key(std::string_view text);
Signature parse_signature(std::string_view text);

// The value of a "name:value" field of the trusted comment, whose fields are separated by
// tabs as the tool writes them ("timestamp:1765900000\tfile:x.tar.gz").
std::optional<std::string> trusted_field(const Signature& signature, std::string_view name);

// Checks a file fed in chunks of any size; finish() throws vantrel::Error unless the
// signature was made by `key` over exactly the bytes fed. The constructor throws
// kLegacySignature for the legacy form.
class Verifier {
public:
    Verifier(const PublicKey& key, Signature signature);
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;
    void update(std::string_view chunk);
    void finish();
    // What is checked; its trusted comment is the signer's only once finish() passed.
    const Signature& signature() const { return signature_; }

private:
    PublicKey key_;
    Signature signature_;
    alignas(64) unsigned char state_[512]; // crypto_generichash_state, kept opaque here
};

inline constexpr const char* kBadSignature = "The update's signature is not valid.";
inline constexpr const char* kLegacySignature =
    "The update is signed in minisign's legacy form, which this version no longer accepts: "
    "the release must be signed in the tool's default (prehashed) form.";

} // namespace vantrel::host::updater

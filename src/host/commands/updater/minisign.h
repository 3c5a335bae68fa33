// Signatures in minisign's format, checked with libsodium, so a release is signed with the
// standard minisign tool: Ed25519 over the file (or over its BLAKE2b-512 hash, the default
// "ED" form), plus a global signature binding the trusted comment to it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::host::updater {

struct PublicKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

struct Signature {
    bool prehashed = true; // "ED": the signed message is BLAKE2b-512 of the file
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

// Checks a file fed in chunks of any size; finish() throws vantrel::Error unless the
// signature was made by `key` over exactly the bytes fed.
class Verifier {
public:
    Verifier(const PublicKey& key, Signature signature);
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;
    void update(std::string_view chunk);
    void finish();

private:
    PublicKey key_;
    Signature signature_;
    alignas(64) unsigned char state_[512]; // crypto_generichash_state, kept opaque here
    std::vector<unsigned char> whole_;     // the legacy "Ed" form signs the file itself
};

inline constexpr const char* kBadSignature = "The update's signature is not valid.";

} // namespace vantrel::host::updater

/*
 * Turns minisign text into keys and signatures, and checks a file against them without holding it
 * in memory. Both parsers first bring their text to the plain file form, split it into lines,
 * decode the base64 ones and cut the bytes at fixed offsets once their length is known to fit. A
 * Verifier then refuses a legacy signature or a foreign key id at construction, hashes the chunks
 * given to update() in file order, and decides in finish(). Until finish() has returned, nothing
 * about the file or the trusted comment is proven.
 */
#include "host/commands/updater/minisign.h"
#include "core/text/strings.h"

#include "core/error.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

namespace vantrel::host::updater {

namespace {

// The header reserves 512 bytes for the hash state without including sodium.h; a libsodium whose
// state is larger must stop the build here, not overrun state_.
static_assert(sizeof(crypto_generichash_state) <= 512);

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The views point into `text`, so the caller's string must outlive them. A final newline adds no
// empty line: "a\r\nb\n" gives "a" and "b", while blank lines in between are kept and count as
// lines.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::optional<std::string> base64(std::string_view text) {
    if (sodium_init() < 0) return std::nullopt;
    // Four characters carry three bytes, and the extra 3 cover a remainder: 56 characters reserve
    // 45 bytes, of which a 42-byte key leaves 42 after the resize.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t len = 0;
    // With no end pointer passed, libsodium fails on trailing characters it cannot decode, so a
    // partly valid line is refused as a whole.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

// The text itself when it is in the file form, else the file form it encodes.
std::optional<std::string> file_form(std::string_view text) {
    text = text::trim(text);
    if (text.substr(0, kUntrusted.size()) == kUntrusted) return std::string(text);
    // Only one layer is unwrapped. A bare key line decodes too but lacks the comment prefix, so it
    // yields none and parse_public_key takes the text as the key line itself.
    auto decoded = base64(text);
    if (decoded && text::trim(*decoded).substr(0, kUntrusted.size()) == kUntrusted)
        return std::string(text::trim(*decoded));
    return std::nullopt;
}

// Copies N bytes, the size of the target array, without a bounds check: the caller must have
// checked that `from` holds at least at + N bytes.
template <size_t N>
void copy_to(std::array<unsigned char, N>& to, const std::string& from, size_t at) {
    std::memcpy(to.data(), from.data() + at, N);
}

} // namespace

PublicKey parse_public_key(std::string_view text) {
    const Error bad("The update key of this build is not a minisign public key.");
    std::string key_line;
    if (auto file = file_form(text)) {
        const auto lines = lines_of(*file);
        if (lines.size() < 2) throw bad;
        key_line = std::string(text::trim(lines[1]));
    } else {
        key_line = std::string(text::trim(text));
    }
    const auto raw = base64(key_line);
    // 42 bytes are the 2-byte algorithm, the 8-byte key id and the 32-byte key, hence the offsets
    // 2 and 10 below.
    if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) throw bad;
    PublicKey key;
    copy_to(key.key_id, *raw, 2);
    copy_to(key.key, *raw, 10);
    return key;
}

Signature parse_signature(std::string_view text) {
    const Error bad("The update's signature could not be read.");
    const auto file = file_form(text);
    if (!file) throw bad;
    const auto lines = lines_of(*file);
    // Four lines in fixed order: untrusted comment, signature, trusted comment, global signature.
    if (lines.size() < 4 || lines[2].substr(0, kTrusted.size()) != kTrusted) throw bad;
    const auto raw = base64(text::trim(lines[1]));
    const auto global = base64(text::trim(lines[3]));
    // 74 is 2 + 8 + 64 bytes; the global signature is a bare 64 without algorithm or key id.
    if (!raw || raw->size() != 74 || !global || global->size() != 64) throw bad;
    Signature sig;
    if (raw->compare(0, 2, "ED") == 0)
        sig.prehashed = true;
    else if (raw->compare(0, 2, "Ed") == 0)
        sig.prehashed = false;
    else
        throw bad;
    copy_to(sig.key_id, *raw, 2);
    copy_to(sig.signature, *raw, 10);
    // Kept untrimmed, because finish() checks the global signature over these very bytes.
    sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
    copy_to(sig.global_signature, *global, 0);
    return sig;
}

// The first field of that name wins. The colon must follow the name directly, so "version" does
// not match "versions:2", and "version:" gives an empty value, not none.
std::optional<std::string> trusted_field(const Signature& signature, std::string_view name) {
    std::string_view rest = signature.trusted_comment;
    while (true) {
        const auto tab = rest.find('\t');
        const std::string_view field = rest.substr(0, tab);
        if (field.size() > name.size() && field.substr(0, name.size()) == name &&
            field[name.size()] == ':')
            return std::string(field.substr(name.size() + 1));
        if (tab == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(tab + 1);
    }
}

Verifier::Verifier(const PublicKey& key, Signature signature)
    : key_(key), signature_(std::move(signature)) {
    if (sodium_init() < 0) throw Error("The signature check could not start.");
    if (!signature_.prehashed) throw Error(kLegacySignature);
    // The id only tells which key was meant; the proof that this key signed comes in finish().
    if (key_.key_id != signature_.key_id)
        throw Error("The update was signed with a key this build does not trust.");
    auto* state = reinterpret_cast<crypto_generichash_state*>(state_);
    crypto_generichash_init(state, nullptr, 0, crypto_generichash_BYTES_MAX);
}

void Verifier::update(std::string_view chunk) {
    crypto_generichash_update(reinterpret_cast<crypto_generichash_state*>(state_),
                              reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size());
}

// Ends the hash state, so it is called once, after the last update().
void Verifier::finish() {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(reinterpret_cast<crypto_generichash_state*>(state_), digest,
                             sizeof digest);
    if (crypto_sign_verify_detached(signature_.signature.data(), digest, sizeof digest,
                                    key_.key.data()) != 0)
        throw Error(kBadSignature);
    // The trusted comment is bound to the file's signature by a second one over both.
    std::string global(reinterpret_cast<const char*>(signature_.signature.data()),
                       signature_.signature.size());
    global += signature_.trusted_comment;
    if (crypto_sign_verify_detached(signature_.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(global.data()),
                                    global.size(), key_.key.data()) != 0)
        throw Error(kBadSignature);
}

} // namespace vantrel::host::updater

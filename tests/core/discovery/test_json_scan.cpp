// The member scan that type extraction reads rows with must accept exactly what the JSON
// library accepts and find the same members; checked on hand-picked texts and on many
// mutations of them, against the library and against extraction through a parsed document.
#include "core/discovery/azure_type.h"
#include "core/discovery/json_scan.h"
#include "core/text/strings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <unordered_map>

namespace vantrel::discovery {
namespace {

using Json = nlohmann::ordered_json;

// Extraction through a parsed document: the straightforward form of the same rules.
std::optional<std::string> reference_type(const std::optional<std::string>& text);

// Works on the text after the last "/providers/" only: the first piece is the namespace, then
// types and names take turns. "/x/providers/P.Q/r/s/t/u" splits into p.q, r, s, t, u and gives
// "p.q/r/t".
std::optional<std::string> type_of_id_reference(const std::string& id) {
    const std::string lowered = text::ascii_lower(id);
    const auto at = lowered.rfind("/providers/");
    if (at == std::string::npos) return std::nullopt;
    std::vector<std::string> pieces;
    std::string piece;
    // 11 is the length of "/providers/". The added slash closes the last piece, which would
    // otherwise be lost because a piece is stored only when a slash follows it.
    for (char c : lowered.substr(at + 11) + "/") {
        if (c != '/') {
            piece += c;
            continue;
        }
        // Doubled and trailing slashes yield empty pieces; keeping them would shift the
        // alternation of types and names.
        if (!piece.empty()) pieces.push_back(piece);
        piece.clear();
    }
    // A namespace without a type after it is no answer, so the caller moves on to its next id
    // member.
    if (pieces.size() < 2) return std::nullopt;
    std::string type = pieces[0];
    // Odd positions hold types and even ones names, hence the step of two.
    for (std::size_t i = 1; i < pieces.size(); i += 2)
        type += "/" + pieces[i];
    return type;
}

// Looks for a direct type first and falls back to a type derived from an id. Text that does not
// parse and valid JSON that is no object both end in nullopt.
std::optional<std::string> reference_type(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // With exceptions turned off, a parse error comes back as a discarded value, which the object
    // check below rejects.
    const Json parsed = Json::parse(*text, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    std::unordered_map<std::string, const Json*> members;
    // Keys are compared trimmed and in lower case, and emplace keeps the first in document order.
    // In the seed with "Type", "type " and "type", all three fall on one name and "First.Ns/a"
    // wins. The map points into parsed, which has to outlive it.
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        members.emplace(text::ascii_lower(text::trim(it.key())), &it.value());
    // A missing member and one that is not a string look the same to the loops below, so a numeric
    // "type" simply passes the turn to the next name.
    auto text_of = [&](const char* name) -> const std::string* {
        const auto it = members.find(name);
        return it == members.end() || !it->second->is_string()
                   ? nullptr
                   : it->second->get_ptr<const std::string*>();
    };
    // The order of names is their priority, and a value counts only with a slash in it.
    // "virtual-machine" in the second seed is passed over, and its "RESOURCE ID" supplies
    // "microsoft.compute/virtualmachines".
    for (const char* name : {"type", "resource_type", "resourcetype", "resource type"})
        if (const auto* v = text_of(name); v && v->find('/') != std::string::npos)
            return text::ascii_lower(text::trim(*v));
    for (const char* name : {"id", "azure_resource_id", "resourceid", "resource_id", "resource id"})
        if (const auto* v = text_of(name))
            if (auto type = type_of_id_reference(*v)) return type;
    return std::nullopt;
}

// Valid JSON such as "[]" or "42" yields false here too, because the scan is held to objects at
// the top level.
bool library_object(const std::string& text) {
    const auto parsed = Json::parse(text, nullptr, false);
    return !parsed.is_discarded() && parsed.is_object();
}

// The callback ignores the members; only the verdict on the whole text is wanted.
bool scanned(const std::string& text) {
    return scan_object_members(text, [](std::string_view, const std::string*) {});
}

// Built once and handed out by reference, as the mutation test asks for it twice in every round.
// The entries that are not objects give the mutations starting points that are rejected from the
// outset.
const std::vector<std::string>& seeds() {
    static const std::vector<std::string> texts = {
        R"({"type":"Microsoft.Web/sites","id":"/subscriptions/s/providers/A.B/c/d"})",
        R"({"NAME":"vm1","TYPE":"virtual-machine","RESOURCE ID":"/subscriptions/0/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm1","TAGS":"{\"a\":1}"})",
        R"( { "Type" : "First.Ns/a" , "type " : "Second.Ns/b", "type":"x/y", "type":7 } )",
        R"({"id":"\u002fp\/providers\/A.B\/c\/d","n":[1,-2.5e3,{"x":[true,false,null]},[],{}],"e":"\ud83d\ude00 é"})",
        R"({"resource_type":"\t A.b/C \n","nested":{"type":"Not.This/one"},"num":0.0e-0})",
        "\xEF\xBB\xBF{\"type\":\"Bom.Ns/t\"}",
        R"({"big":1e308,"int":-9223372036854775808,"u":18446744073709551615,"x":123456789012345678901234567890})",
        R"({"a":{"b":{"c":[[[[{"d":"e"}]]]]}},"id":"/x/providers/P.Q/r/s/t/u"})",
        "[]",
        "{}",
        "\"text\"",
        "42",
        "",
    };
    return texts;
}

TEST(JsonScan, AcceptsExactlyWhatTheLibraryAccepts) {
    // Texts at the edges of the grammar: numbers beyond a double, lone surrogates, malformed
    // UTF-8, stray commas and partial byte order marks. Those with a NUL byte are built with an
    // explicit length, since a plain literal would be cut off at the NUL.
    const std::vector<std::string> extra = {
        "{\"a\":1e400}",
        "{\"a\":-1e400}",
        "{\"a\":01}",
        "{\"a\":1.}",
        "{\"a\":.5}",
        "{\"a\":-}",
        "{\"a\":\"\\ud800\"}",
        "{\"a\":\"\\udc00\"}",
        "{\"a\":\"\\ud800\\u0041\"}",
        "{\"a\":\"\x01\"}",
        "{\"a\":\"\xC0\xAF\"}",
        "{\"a\":\"\xED\xA0\x80\"}",
        "{\"a\":\"\xF4\x90\x80\x80\"}",
        "{\"a\":tru}",
        "{\"a\":nul}",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{a:1}",
        "{\"a\":1}x",
        "{\"a\":1} ",
        "{\"a\":[1,]}",
        "{\"a\":[,1]}",
        "{\"a\":{\"b\":1,}}",
        "{\"a\":\"\\x\"}",
        "{\"a\":\"\\u12G4\"}",
        "\xEF\xBB{}",
        "\xEF\xBB\xBF",
        std::string("{\"a\":1}\0", 8),
        std::string("{\"a\":1} \0junk", 13),
        std::string("{\"a\":1\0}", 8),
        std::string("{\"a\":\"\0\"}", 9),
        "{\"a\":[{}]}",
        "{\"a\":[[]]}",
        "{\"a\":[{\"b\":[]},{}]}",
    };
    // No verdict is written down by hand; the library's own answer is the expected value for each
    // text.
    for (const auto* list : {&seeds(), &extra})
        for (const auto& text : *list)
            EXPECT_EQ(scanned(text), library_object(text)) << testing::PrintToString(text);
}

// Random byte changes, insertions and deletions in the seeds: acceptance and the type found
// must agree with the library and with the document-based extraction every time.
TEST(JsonScan, AgreesWithTheLibraryOnMutatedTexts) {
    // The fixed seed makes each run produce the same texts, so a reported disagreement can be
    // reproduced.
    std::mt19937 random(20261216);
    // Mostly characters that mean something to a JSON reader, plus single bytes out of multi-byte
    // UTF-8 sequences and one control character, so that edits hit structure, numbers, escapes and
    // encoding.
    const std::string alphabet = "{}[]\":,\\/ .-+eE0123456789tfnu\xC3\xA9\xED\xF0\x80\xBF\x01";
    int disagreements = 0;
    // Five disagreements end the loop early, which keeps a broken scan from flooding the output.
    for (int round = 0; round < 30000 && disagreements < 5; ++round) {
        std::string text = seeds()[random() % seeds().size()];
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const char c = alphabet[random() % alphabet.size()];
            // The empty seed, or a text erased down to nothing, would mean a modulo by zero; only
            // an insertion changes such a text.
            const std::size_t at = text.empty() ? 0 : random() % text.size();
            switch (random() % 3) {
            case 0:
                if (!text.empty()) text[at] = c;
                break;
            case 1:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            default:
                if (!text.empty()) text.erase(at, 1);
            }
        }
        const bool agree_accept = scanned(text) == library_object(text);
        // Two empty results count as agreement, so rejected texts are compared here as well.
        const bool agree_type = extract_azure_type(text, std::nullopt) == reference_type(text);
        if (!agree_accept || !agree_type) {
            ++disagreements;
            ADD_FAILURE() << testing::PrintToString(text) << (agree_accept ? "" : " acceptance")
                          << (agree_type ? "" : " type");
        }
    }
}

TEST(JsonScan, ReportsTopLevelMembersDecoded) {
    std::vector<std::pair<std::string, std::optional<std::string>>> seen;
    // Covers an escaped key, a nested object whose "deep" member must not be reported, an array,
    // and a surrogate pair.
    ASSERT_TRUE(scan_object_members(
        R"({"a\u0062":"x\ty\u00e9","n":{"deep":"no"},"l":[1],"s":"\ud83d\ude00"})",
        [&](std::string_view key, const std::string* value) {
            // The value pointer is null for members that are not strings, recorded as nullopt to
            // keep them apart from an empty string.
            seen.emplace_back(std::string(key), value ? std::optional(*value) : std::nullopt);
        }));
    using P = std::pair<std::string, std::optional<std::string>>;
    EXPECT_EQ(seen, (std::vector<P>{{"ab", "x\ty\xC3\xA9"},
                                    {"n", std::nullopt},
                                    {"l", std::nullopt},
                                    {"s", "\xF0\x9F\x98\x80"}}));
}

} // namespace
} // namespace vantrel::discovery

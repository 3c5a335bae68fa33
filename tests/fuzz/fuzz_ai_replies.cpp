// libFuzzer target for what an AI provider sends back: generation replies of both formats
// and the error bodies that become the user's message. Every reply must end in a result or
// a vantrel::Error, and a result must hold text that is not blank.
#include "core/error.h"
#include "host/commands/ai/ai_reply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace vantrel;
using namespace vantrel::host::ai;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (Provider p : {Provider::OpenAi, Provider::Anthropic, Provider::Compatible}) {
        try {
            const auto r = read_generate_reply(p, text, "m");
            if (r.text.find_first_not_of(" \t\n\r\f\v") == std::string::npos) std::abort();
            if (p == Provider::Anthropic && r.total_tokens < r.prompt_tokens &&
                r.total_tokens < r.completion_tokens)
                std::abort();
        } catch (const Error&) {
            // Not JSON, or no answer text: the expected outcome for most inputs.
        }
    }
    const int status = size ? 400 + data[0] % 200 : 500;
    const std::string message = provider_api_error("OpenAI", status, text);
    if (message.rfind("OpenAI API error ", 0) != 0) std::abort();
    is_transient_provider_error(status, text);
    return 0;
}

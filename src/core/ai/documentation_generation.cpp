/*
 * Writes a project's documentation section by section with a model, and regenerates single
 * sections later. In a full run, SectionCalls makes the model calls on worker threads while the
 * calling thread collects the results in list order and does all the store work. The first result
 * saved creates the document and its run record; later ones update one section each. Document
 * writes go through write_if_unchanged with the inventory generation read at the start.
 * Regeneration handles one section at a time on the caller's thread, and small helpers build the
 * messages and the Markdown export.
 */
#include "core/ai/documentation_generation.h"

#include "core/ai/ai_call.h"
#include "core/ai/report_templates.h"
#include "core/ai/section_prompt.h"
#include "core/error.h"
#include "core/settings/ai_concurrency.h"
#include "core/store/inventory_generation.h"
#include "core/store/store.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace vantrel::ai {

namespace {

// No template means the default sections. An unknown id throws here, before any model call is
// made.
std::span<const SectionDefinition> sections_of(const std::optional<std::string>& template_id) {
    if (!template_id) return default_sections();
    const ReportTemplate* t = find_template(*template_id);
    if (!t) throw Error("Unknown report template " + *template_id);
    return t->sections;
}

// Dereferences the template without a test, so sections_of must have accepted the same id first,
// as generate_documentation ensures.
std::string documentation_title(const std::string& project,
                                const std::optional<std::string>& template_id) {
    if (!template_id) return project + " - Technical Documentation";
    return project + " - " + find_template(*template_id)->name;
}

host::AiGenerateInput generate_input(const SectionPrompt& prompt, const AiCallSettings& call) {
    host::AiGenerateInput in;
    in.system_prompt = prompt.system;
    in.user_prompt = prompt.user;
    in.provider = call.provider;
    in.model = call.model;
    in.api_key = call.api_key;
    return in;
}

PromptInventory read_inventory(store::Store& store, const std::string& project_id) {
    return prepare_inventory(store.list_resources(project_id),
                             inspection_config_map(store.list_project_inspections(project_id)));
}

// One section's call as the run's workers share it.
struct Slot {
    // A slot leaves Waiting at most once, when its worker stores the outcome. Slots still Waiting
    // after finish() were never taken.
    enum class State { Waiting, Done, Failed, Stopped } state = State::Waiting;
    host::AiGenerateResult result;
    std::string failure;
};

// The calls of a run: up to `width` workers take the sections in order until all are
// taken, a call fails, or the run ends. The caller collects the slots in order.
class SectionCalls {
public:
    // Starts no more workers than there are sections: 3 sections at width 8 get 3 threads. The
    // threads start in the body, when all the members they use have been constructed.
    SectionCalls(std::size_t count, std::size_t width, std::stop_token stop,
                 std::function<host::AiGenerateResult(std::size_t, std::stop_token)> call)
        : slots_(count), call_(std::move(call)), forward_(std::move(stop), Forward{&abandon_}) {
        for (std::size_t i = 0; i < std::min(width, count); ++i)
            workers_.emplace_back([this] { work(); });
    }
    // Calls in flight finish unless `abandon`; no new call starts.
    void finish(bool abandon) {
        {
            // The lock is released before the join below. A worker needs it to store its result,
            // so joining while holding it would deadlock.
            std::lock_guard lock(mutex_);
            halted_ = true;
        }
        if (abandon) abandon_.request_stop();
        // Clearing an empty vector does nothing, so the destructor may call finish() again after
        // an explicit call.
        workers_.clear(); // joins
    }
    // Covers the exit by exception, for example when a commit throws: calls in flight are told to
    // stop instead of being waited out in full.
    ~SectionCalls() { finish(true); }

    const Slot& wait(std::size_t i) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return slots_[i].state != Slot::State::Waiting; });
        // The reference can be read without the lock, because a finished slot is not written again
        // and the vector is never resized.
        return slots_[i];
    }
    // The slot as it stands; only valid after finish().
    const Slot& at(std::size_t i) const { return slots_[i]; }

private:
    struct Forward {
        std::stop_source* target;
        void operator()() const { target->request_stop(); }
    };

    void work() {
        for (;;) {
            std::size_t i;
            {
                std::lock_guard lock(mutex_);
                if (halted_ || next_ >= slots_.size() || abandon_.stop_requested()) return;
                // Indices are handed out in ascending order under the lock, so each section is
                // called once, and all sections before a taken one have been taken too.
                i = next_++;
            }
            Slot done;
            try {
                // Runs without the lock, otherwise the calls would go one after another whatever
                // the width.
                done.result = call_(i, abandon_.get_token());
                done.state = Slot::State::Done;
            } catch (const Stopped& e) {
                done.state = Slot::State::Stopped;
                done.failure = e.what();
            } catch (const std::exception& e) {
                done.state = Slot::State::Failed;
                done.failure = e.what();
            }
            std::lock_guard lock(mutex_);
            // A failure keeps further sections from starting. Those before it were already taken,
            // so the caller can still collect them in order before it reaches the failed one.
            if (done.state == Slot::State::Failed) halted_ = true;
            slots_[i] = std::move(done);
            cv_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Slot> slots_;
    std::size_t next_ = 0;
    bool halted_ = false;
    // A source of its own, so that finish(true) can cancel the calls without marking the caller's
    // task as stopped. forward_ passes the caller's stop on to it and is declared later, so it is
    // destroyed first and cannot fire into a dead source.
    std::stop_source abandon_;
    std::function<host::AiGenerateResult(std::size_t, std::stop_token)> call_;
    std::stop_callback<Forward> forward_;
    std::vector<std::jthread> workers_; // last: joined first
};

} // namespace

// The steps before the workers start are ordered: template and key problems throw before the
// inventory is read, and everything the prompts need is loaded before the first call.
DocumentationRun generate_documentation(store::Store& store, host::Host& host,
                                        const DocumentationRequest& request,
                                        const TaskControl& control) {
    const store::Project project = store.get_project(request.project_id);
    // Read before the inventory, so it cannot be newer than the data the prompts are built from.
    // Each document write of the run passes it to write_if_unchanged.
    const std::int64_t generation =
        store::inventory_generation(store.database(), request.project_id);
    const std::span<const SectionDefinition> list = sections_of(request.template_id);
    const auto settings = store.get_settings();
    const AiCallSettings call = ai_call_settings(settings, host);
    // A positive request wins but is capped at kMaxAiConcurrency; zero or a negative value falls
    // back to the setting.
    const int width = request.concurrency > 0
                          ? std::min(request.concurrency, settings::kMaxAiConcurrency)
                          : settings::ai_concurrency(settings);

    control.report("Preparing documentation generation\u2026");
    const PromptInventory inventory = read_inventory(store, request.project_id);
    const auto summary = store.get_summary(request.project_id);
    std::vector<store::Finding> findings;
    // Findings are optional input: if they cannot be read, the run goes on with an empty list.
    try {
        findings = store.list_findings(request.project_id);
    } catch (const std::exception&) {
        findings.clear();
    }
    // Loaded before the first commit, which saves a full set of rows and needs the old texts to
    // carry them over.
    const auto previous = store.get_documentation(request.project_id);

    DocumentationRun run;
    run.total = list.size();
    const std::string title = documentation_title(project.name, request.template_id);

    // Runs on the workers, several at a time. It only reads data that was loaded beforehand and
    // does not touch the store, which stays with the calling thread.
    auto call_section = [&](std::size_t i, std::stop_token stop) {
        const SectionDefinition& def = list[i];
        SectionPromptInput in;
        in.section_key = def.key;
        in.section_title = def.title;
        in.prompt_style = def.prompt_style;
        in.project_name = project.name;
        in.client_name = project.client_name;
        if (summary) in.existing_summary = summary->overview;
        if (def.include_evidence) in.findings = &findings;
        return host.generate_ai_text(generate_input(build_section_prompt(inventory, in), call),
                                     std::move(stop));
    };

    // The run is on record from its first stored section on, in the same transaction: a run
    // that stores nothing leaves the documentation as a finished run wrote it.
    std::unordered_map<std::string, std::string> id_by_key;
    std::optional<std::string> run_id;
    const auto write = [&](auto&& step) {
        store::write_if_unchanged(store.database(), request.project_id, generation,
                                  "the documentation", step);
    };
    // Called on the calling thread only, once per successful section. Usage is recorded first and
    // outside the guarded write, so it stays on record even if that write throws.
    auto commit = [&](std::size_t i, const host::AiGenerateResult& result) {
        store.record_token_usage({request.project_id, kDocumentationOperation, call.provider,
                                  result.model, result.prompt_tokens, result.completion_tokens});
        if (result.truncated) run.cut_off.push_back(list[i].title);
        // An empty map marks the first section saved. That need not be index 0: if sections 0 and
        // 1 were stopped but 2 came back, the document is created with i = 2.
        if (id_by_key.empty()) {
            std::unordered_map<std::string, const store::Section*> old;
            if (previous)
                for (const store::Section& s : previous->sections)
                    old.emplace(s.section_key, &s);
            std::vector<store::SectionInput> rows;
            // One row for each section in the list: the new text at i, the previous text where the
            // key already existed, the placeholder elsewhere. Carried-over rows keep their edited
            // flag and old run id, so they are not passed off as part of this run.
            for (std::size_t k = 0; k < list.size(); ++k) {
                store::SectionInput row{list[k].key, list[k].title, kSectionPlaceholder,
                                        static_cast<std::int64_t>(k)};
                if (k == i) {
                    row.content = result.text;
                } else if (auto it = old.find(list[k].key); it != old.end()) {
                    row.content = it->second->content;
                    row.is_edited = it->second->is_edited;
                    row.run_id = it->second->run_id;
                }
                rows.push_back(std::move(row));
            }
            write([&] {
                const std::string id = store.begin_documentation_run(request.project_id);
                rows[i].run_id = id;
                const auto saved = store.save_documentation(request.project_id, title,
                                                            model_used(result.model, call), rows);
                // Later commits find their row by the id the store assigned, looked up by section
                // key.
                for (const store::Section& s : saved.sections)
                    id_by_key.emplace(s.section_key, s.id);
                run_id = id;
            });
        } else {
            write([&] {
                store.save_regenerated_section(id_by_key.at(list[i].key), result.text, run_id);
            });
        }
        // Counted after the write has returned, so saved covers stored sections only.
        ++run.saved;
    };
    const auto end_run = [&](const char* status) {
        // A run that stored nothing has no record to close.
        if (!run_id) return;
        try {
            store.end_documentation_run(*run_id, status);
        } catch (...) {
            // Left "running", the run reads as unfinished, which it is.
        }
    };

    // Declared after everything call_section captures by reference, so the workers are joined
    // before any of it is destroyed.
    SectionCalls calls(list.size(), static_cast<std::size_t>(width), control.stop, call_section);
    std::size_t next = 0;
    try {
        for (; next < list.size(); ++next) {
            control.report(list[next].title, next + 1, list.size());
            // Results are taken in list order, not in order of arrival. If section 3 returns
            // before 1 and 2, it waits in its slot until both are committed.
            const Slot& slot = calls.wait(next);
            // next stays on the stopped section. The loop after finish() starts there, finds it
            // not Done and moves on to later ones.
            if (slot.state == Slot::State::Stopped) {
                run.stopped = true;
                break;
            }
            if (slot.state == Slot::State::Failed) {
                run.failure = SectionFailure{next + 1, list[next].title, slot.failure};
                break;
            }
            commit(next, slot.result);
            if (control.stop_requested()) {
                run.stopped = true;
                // This section is already committed. Without the step, the loop after finish()
                // would commit it a second time.
                ++next;
                break;
            }
        }
        // After a stop the calls in flight are cancelled; otherwise they may finish. Either way
        // the workers are joined on return, which at() below depends on.
        calls.finish(run.stopped);
        // Sections that came back before the stop are paid for: keep them too.
        if (run.stopped)
            for (; next < list.size(); ++next)
                if (calls.at(next).state == Slot::State::Done) commit(next, calls.at(next).result);
    } catch (...) {
        end_run("failed");
        throw;
    }
    // Judged by what was saved, not by run.stopped: a stop that arrives after the last of 8
    // sections is committed still ends as "finished", while 3 of 8 ends as "stopped".
    end_run(run.failure ? "failed" : run.saved < run.total ? "stopped" : "finished");
    return run;
}

// Empty when the run did not fail. The caller supplies the message text; the section's raw failure
// text is not used here. Completed sections are mentioned only if at least one was saved.
std::string run_failure_message(const DocumentationRun& run, const std::string& message) {
    if (!run.failure) return {};
    const SectionFailure& f = *run.failure;
    if (run.saved == 0)
        return "Documentation generation failed on section \"" + f.title + "\": " + message;
    return "Section \"" + f.title + "\" (" + std::to_string(f.position) + " of " +
           std::to_string(run.total) + ") failed: " + message +
           " Completed sections were saved. Open the remaining sections and use the regenerate "
           "button to fill them in.";
}

// Meant for a list with at least one title; an empty one would give empty brackets.
std::string cut_off_message(const std::vector<std::string>& titles) {
    std::string joined;
    for (const std::string& t : titles)
        joined += (joined.empty() ? "" : ", ") + t;
    return "Some sections were cut off (" + joined +
           "). Consider a smaller scope or regenerating them.";
}

SectionRegeneration regenerate_section(store::Store& store, host::Host& host,
                                       const std::string& project_id,
                                       const std::string& section_key,
                                       const std::optional<std::string>& template_id,
                                       const TaskControl& control) {
    const store::Project project = store.get_project(project_id);
    const std::int64_t generation = store::inventory_generation(store.database(), project_id);
    AiCallSettings call;
    try {
        // Only the missing-key error gets the wording for sections, with its code kept; other
        // errors pass unchanged.
        call = ai_call_settings(store.get_settings(), host);
    } catch (const Error& e) {
        if (e.code() == ErrorCode::MissingKey) throw Error(kSectionNoApiKey, ErrorCode::MissingKey);
        throw;
    }
    const auto doc = store.get_documentation(project_id);
    // Points into doc, which therefore has to live until the result is copied at the end.
    const store::Section* section = nullptr;
    if (doc)
        for (const store::Section& s : doc->sections)
            if (s.section_key == section_key) section = &s;
    if (!section) throw Error("No documentation section " + section_key);

    SectionPromptInput in;
    in.section_key = section_key;
    in.section_title = section_key;
    in.prompt_style = kDetailedTechnical;
    // Sets title and style on a match and leaves both alone otherwise, so the section key serves
    // as title when no list knows it.
    auto pick = [&](std::span<const SectionDefinition> list) {
        for (const SectionDefinition& d : list)
            if (d.key == section_key) {
                in.section_title = d.title;
                in.prompt_style = d.prompt_style;
                return true;
            }
        return false;
    };
    const ReportTemplate* remembered = template_id ? find_template(*template_id) : nullptr;
    // An unknown template id is no error here, unlike in a full run. It falls back to the default
    // sections, as does a template without this key.
    if (!(remembered && pick(remembered->sections))) {
        pick(default_sections());
        in.prompt_style = kDetailedTechnical; // the style comes only from the remembered one
    }
    in.project_name = project.name;
    in.client_name = project.client_name;

    const PromptInventory inventory = read_inventory(store, project_id);
    // Last chance to stop before a call that costs tokens.
    control.throw_if_stopped(kDocumentationStopped);
    host::AiGenerateResult result;
    try {
        result = host.generate_ai_text(generate_input(build_section_prompt(inventory, in), call),
                                       control.stop);
    } catch (const Stopped&) {
        throw Stopped(kDocumentationStopped);
    }
    // Recorded before the guarded write, so the usage is kept even if that write throws.
    store.record_token_usage({project_id, kDocumentationOperation, call.provider, result.model,
                              result.prompt_tokens, result.completion_tokens});
    store::write_if_unchanged(store.database(), project_id, generation, "the documentation",
                              [&] { store.save_regenerated_section(section->id, result.text); });
    // Built from the copy read before the call, with the new text and a cleared edited flag. The
    // other fields are as they were then, since the store is not read again.
    SectionRegeneration out{*section, result.truncated};
    out.section.content = result.text;
    out.section.is_edited = 0;
    return out;
}

// Works through the keys one after another and ends at the first stop or failure. Sections
// regenerated before that stay saved.
SectionsRegeneration regenerate_sections(store::Store& store, host::Host& host,
                                         const std::string& project_id,
                                         const std::vector<std::string>& keys,
                                         const std::optional<std::string>& template_id,
                                         const TaskControl& control) {
    SectionsRegeneration pass;
    std::map<std::string, std::string> titles;
    if (const auto doc = store.get_documentation(project_id))
        for (const store::Section& s : doc->sections)
            titles[s.section_key] = s.title;
    for (const std::string& key : keys) {
        const auto title = titles.find(key);
        // Reports the number already done, so the first of 5 keys shows as 0 of 5. A key without a
        // stored section is shown as it is, and regenerate_section then throws for it.
        control.report(title == titles.end() ? key : title->second, pass.regenerated, keys.size());
        try {
            pass.truncated |=
                regenerate_section(store, host, project_id, key, template_id, control).truncated;
            ++pass.regenerated;
        } catch (const Stopped&) {
            pass.stopped = true;
            break;
        } catch (const std::exception& e) {
            pass.failure = e.what();
            break;
        }
    }
    // Read again after the pass, also after a stop or failure, so the caller sees the sections
    // that were replaced.
    pass.documentation = store.get_documentation(project_id);
    return pass;
}

// Empty when nothing is stale; with 2 stale sections among 8 it reads "2 of 8 sections are from an
// earlier run".
std::string earlier_run_message(const store::DocumentationWithSections& doc) {
    const auto stale = std::count_if(doc.sections.begin(), doc.sections.end(),
                                     [](const store::Section& s) { return s.stale; });
    if (stale == 0) return {};
    return std::to_string(stale) + " of " + std::to_string(doc.sections.size()) +
           " sections are from an earlier run";
}

// Joins the sections in the order given, with a blank line between them and none added at the end.
// A document without sections gives an empty string.
std::string documentation_markdown(const store::DocumentationWithSections& doc) {
    std::string out;
    for (const store::Section& s : doc.sections) {
        if (!out.empty()) out += "\n\n";
        out += "## " + s.title + "\n\n" + s.content;
    }
    return out;
}

} // namespace vantrel::ai

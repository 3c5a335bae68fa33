#include "core/discovery/scan.h"

#include "core/discovery/azure_rows.h"
#include "core/discovery/azure_type.h"
#include "core/discovery/ordered_work.h"
#include "core/discovery/registry.h"
#include "core/discovery/throttle.h"
#include "core/discovery/token_keeper.h"
#include "core/error.h"
#include "core/project_lock.h"
#include "core/settings/connection_profiles.h"
#include "core/settings/secret_vault.h"
#include "core/store/bulk_replacement.h"
#include "core/store/savepoint.h"
#include "core/store/store.h"
#include "core/text/numbers.h"

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_set>

#include <SQLiteCpp/Database.h>

namespace vantrel::discovery {

namespace {

using Clock = std::chrono::steady_clock;

// An exception_ptr cannot be read directly, so the error is thrown again and caught by type.
// Anything not derived from std::exception carries no text and gets a fixed one.
std::string message_of(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

std::string warnings_json(const std::vector<std::string>& warnings) {
    return host::Json(warnings).dump();
}

// One scan's running state and its announcements.
class Scan {
public:
    Scan(store::Store& store, host::Host& host, const ScanOptions& options,
         const TaskControl& control, int concurrency)
        : store_(store), host_(host), options_(options), control_(control),
          concurrency_(static_cast<std::size_t>(concurrency)), vault_(host),
          profiles_(store.database(), host, vault_),
          keeper_([this] { return host_.azure_authenticate(tenant_, client_, secret_); }) {
        progress_.scanMode = options.mode;
    }

    ScanResult run() {
        const auto started = Clock::now();
        announce("Starting scan...");
        quick_discovery();
        store_.set_session_scan_mode(session_id_, options_.mode);
        if (options_.mode == "deep") deep_inspection();
        const auto duration =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        result_.durationMs = duration.count();
        store::SessionScanTotals totals;
        totals.total_inspected = progress_.inspected;
        totals.total_inspection_failed = progress_.inspectionFailed;
        totals.total_inspection_skipped = progress_.inspectionSkipped;
        totals.duration_ms = result_.durationMs;
        // Completing the session in list_and_import stored only the warnings known by then. Deep
        // inspection appends to the same list, so the whole of it is written again here.
        if (options_.mode == "deep") totals.warnings = warnings_json(progress_.warnings);
        store_.record_session_scan(session_id_, totals);
        if (options_.mode == "deep") {
            // With the flag cleared, the last announcement reports the phase alone, without a
            // done-of-total count.
            progress_.inspectionPhase = false;
            announce("Complete");
        }
        result_.sessionId = session_id_;
        result_.totalDiscovered = progress_.discovered;
        result_.totalImported = progress_.imported;
        result_.totalSkipped = progress_.skipped;
        result_.totalErrors = progress_.errors;
        result_.warnings = progress_.warnings;
        result_.scanMode = options_.mode;
        result_.totalInspected = progress_.inspected;
        result_.totalInspectionFailed = progress_.inspectionFailed;
        result_.totalInspectionSkipped = progress_.inspectionSkipped;
        return result_;
    }

private:
    void announce(std::string phase) {
        progress_.phase = std::move(phase);
        if (!control_.progress) return; // the counters are copied for a listener only
        if (progress_.inspectionPhase)
            control_.report(
                progress_.phase,
                static_cast<std::size_t>(progress_.inspected + progress_.inspectionFailed),
                static_cast<std::size_t>(progress_.totalToInspect), progress_);
        else
            control_.report(progress_.phase, 0, 0, progress_);
    }

    void stop_if_asked() const { control_.throw_if_stopped(kDiscoveryStopped); }

    void quick_discovery() {
        const auto profile = profiles_.get(options_.profile_id);
        if (!profile) throw Error("Connection profile not found", ErrorCode::NotFound);
        session_id_ = store_.start_ingestion_session(options_.project_id, profile->id).id;
        try {
            list_and_import(*profile);
        } catch (const std::exception& e) {
            const std::string message = e.what();
            try {
                store_.fail_ingestion_session(session_id_, message);
            } catch (...) {
                // The scan's own failure is what the user is told about.
            }
            if (dynamic_cast<const Stopped*>(&e)) throw;
            throw Error(message, error_code_of(e));
        }
    }

    std::vector<host::AzureSubscription>
    kept_subscriptions(const settings::ConnectionProfile& p,
                       std::vector<host::AzureSubscription> all) {
        if (!p.subscription_filter) return all;
        std::unordered_set<std::string> wanted;
        // Parsing with exceptions turned off yields a non-array value for malformed text. The
        // wanted set then stays empty, just as for an empty array, and no subscription is kept.
        // Ids are compared exactly, including letter case.
        const auto filter = host::Json::parse(*p.subscription_filter, nullptr, false);
        if (filter.is_array())
            for (const auto& id : filter)
                if (id.is_string()) wanted.insert(id.get<std::string>());
        std::erase_if(all, [&](const auto& s) { return !wanted.contains(s.subscription_id); });
        return all;
    }

    void list_and_import(const settings::ConnectionProfile& profile) {
        announce("Authenticating...");
        // The token callback reads these three members when it runs, so they must be filled in
        // before the first renew.
        tenant_ = profile.tenant_id.value_or("");
        client_ = profile.client_id.value_or("");
        secret_ = profiles_.client_secret(profile.id);
        keeper_.renew();
        stop_if_asked();

        announce("Listing subscriptions...");
        const auto subscriptions =
            kept_subscriptions(profile, host_.azure_list_subscriptions(keeper_.current()));
        if (subscriptions.empty())
            progress_.warnings.emplace_back("No subscriptions found or all filtered out");
        stop_if_asked();

        std::vector<store::NewResource> rows;
        const auto name_of = [&](std::size_t i) -> const std::string& {
            return subscriptions[i].display_name;
        };
        run_in_order<std::vector<host::AzureResource>>(
            subscriptions.size(), concurrency_, control_.stop,
            [&](std::size_t i) {
                return host_.azure_list_resources(keeper_.current(),
                                                  subscriptions[i].subscription_id);
            },
            [&](std::size_t i) {
                progress_.subscription = name_of(i);
                announce("Discovering resources in " + name_of(i) + "...");
            },
            [&](std::size_t i, Outcome<std::vector<host::AzureResource>>& outcome) {
                // A subscription that cannot be listed costs only its own resources: it adds one
                // error and one warning, and the rows gathered from the others are still imported.
                if (outcome.error) {
                    ++progress_.errors;
                    progress_.warnings.push_back("Failed to list resources in " + name_of(i) +
                                                 ": " + message_of(outcome.error));
                } else {
                    progress_.discovered += static_cast<std::int64_t>(outcome.value->size());
                    rows.reserve(rows.size() + outcome.value->size());
                    for (const host::AzureResource& r : *outcome.value)
                        rows.push_back(to_resource_row(r, name_of(i), options_.project_id));
                    // The rows now hold what is needed, so the fetched list is released here
                    // instead of staying in memory beside them until the last subscription is
                    // done.
                    outcome.value.reset();
                }
                // The same phase text is announced again so that listeners see the counts this
                // outcome has just changed.
                announce(progress_.phase);
            });
        // A stop can end the listing early with only some subscriptions in rows. Without this
        // check that partial inventory would replace the project's complete one.
        stop_if_asked();

        // Everything is fetched: only now is the project's earlier data replaced, in one
        // transaction with the new inventory, so a failure here leaves it as it was.
        if (!rows.empty()) announce("Importing resources...");
        {
            store::BulkReplacement tx(store_.database());
            store_.reset_project_data(options_.project_id, session_id_);
            const auto source = store_.create_data_source(options_.project_id, "azure_api",
                                                          "Azure: " + profile.name, std::nullopt);
            if (!rows.empty())
                progress_.imported = store_.import_resources(options_.project_id, source.id, rows);
            tx.commit();
        }
        announce("Recording evidence...");
        store::SessionOutcome outcome;
        // One unlisted subscription is enough to change the status: with 2 of 3 listed, errors is
        // 1 and the session ends as completed_with_errors, although the rows of the other two were
        // imported.
        outcome.status = progress_.errors > 0 ? "completed_with_errors" : "completed";
        outcome.total_discovered = progress_.discovered;
        outcome.total_imported = progress_.imported;
        outcome.total_skipped = progress_.skipped;
        outcome.total_errors = progress_.errors;
        outcome.warnings = warnings_json(progress_.warnings);
        store_.complete_ingestion_session(session_id_, outcome);
        announce("Complete");
    }

    // One resource chosen for inspection. The row pointer refers into the resources vector of
    // deep_inspection, which must therefore outlive each Selected and must not be changed
    // meanwhile.
    struct Selected {
        const store::Resource* row;
        std::string azure_type, api_version;
    };

    struct Fetched {
        host::Json document;
        InspectionResult result;
    };

    Fetched fetch(const Selected& s, SharedThrottle& throttle) {
        const std::string& id = *s.row->azure_resource_id;
        std::string token = keeper_.current();
        host::Json document;
        try {
            document = host_.azure_get_resource_details(token, id, s.api_version, throttle);
        } catch (const std::exception& e) {
            if (error_code_of(e) != ErrorCode::Auth && !is_token_failure(e.what())) throw;
            const auto renewed = keeper_.after_rejection(token);
            if (!renewed) throw;
            document = host_.azure_get_resource_details(*renewed, id, s.api_version, throttle);
        }
        InspectionResult result = find_inspector(s.azure_type)->inspect(document);
        return {std::move(document), std::move(result)};
    }

    // The row of one selected resource's inspection in this scan, before its outcome.
    store::NewInspection inspection_of(const Selected& s, const char* status) const {
        store::NewInspection in;
        in.project_id = options_.project_id;
        in.resource_id = s.row->id;
        in.ingestion_session_id = session_id_;
        in.azure_resource_type = s.azure_type;
        in.api_version = s.api_version;
        in.status = status;
        return in;
    }

    void store_inspection(const Selected& s, const Fetched& f) {
        store::Savepoint tx(store_.database());
        store::NewInspection in = inspection_of(s, "completed");
        in.inspection_data = f.document.dump();
        in.normalized_properties = f.result.normalizedProperties.dump();
        in.discovered_relationships = relationships_json(f.result.discoveredRelationships).dump();
        if (!f.result.warnings.empty()) in.warnings = warnings_json(f.result.warnings);
        store_.add_inspection(in);
        const std::string category = evidence_category(s.azure_type);
        const host::Json& props = f.result.normalizedProperties;
        for (auto it = props.begin(); it != props.end(); ++it) {
            if (it->is_null() || it->is_object() || it->is_array()) continue;
            store::NewEvidence e;
            e.project_id = options_.project_id;
            e.resource_id = s.row->id;
            e.evidence_type = "configuration";
            e.category = category;
            e.key = it.key();
            e.value = evidence_value(*it);
            e.source = "azure_api";
            e.ingestion_session_id = session_id_;
            store_.add_evidence(e);
        }
        tx.commit();
    }

    void record_failure(const Selected& s, const std::string& message) {
        ++progress_.inspectionFailed;
        progress_.warnings.push_back("Failed to inspect " + s.row->name + ": " + message);
        store::NewInspection in = inspection_of(s, "failed");
        in.error_message = message;
        store_.add_inspection(in);
    }

    void deep_inspection() {
        progress_.inspectionPhase = true;
        progress_.subscription.clear();
        announce("Preparing deep inspection...");
        // The inventory is read back from the store because inspection and evidence rows refer to
        // the stored id of each resource.
        const std::vector<store::Resource> resources = store_.list_resources(options_.project_id);
        try {
            // Starts the phase with a new token, as listing may have used up much of the old one's
            // lifetime. If that fails, the imported inventory stays and the scan ends normally
            // with a warning.
            keeper_.renew();
        } catch (const std::exception& e) {
            progress_.warnings.push_back(
                std::string("Could not refresh token for deep inspection: ") + e.what());
            return;
        }
        std::vector<Selected> selected;
        for (const store::Resource& row : resources) {
            std::optional<std::string> type;
            if (row.azure_resource_id && !row.azure_resource_id->empty())
                type = extract_azure_type(row);
            // Each resource lands in exactly one of the two maps, counted by the row's own type.
            // Passing is_inspectable also means the api-version looked up below is present.
            if (type && is_inspectable(*type)) {
                selected.push_back({&row, *type, *api_version_for(*type)});
                ++result_.inspectedTypes[row.type];
            } else {
                ++result_.skippedTypes[row.type];
            }
        }
        const auto total = static_cast<std::int64_t>(selected.size());
        progress_.totalToInspect = total;
        // Whatever was not selected counts as skipped: 10 resources with 7 selected give 3.
        progress_.inspectionSkipped = static_cast<std::int64_t>(resources.size()) - total;
        announce("Inspecting " + std::to_string(total) + " resources...");

        // One gate serves all requests of the phase, so a throttled reply to one holds back the
        // others. It is given the stop token so that a stop also ends the waiting.
        SharedThrottle throttle(control_.stop);
        const std::size_t taken = run_in_order<Fetched>(
            selected.size(), concurrency_, control_.stop,
            [&](std::size_t i) { return fetch(selected[i], throttle); },
            [&](std::size_t i) {
                announce("Inspecting: " + selected[i].row->name + " (" + selected[i].azure_type +
                         ")");
            },
            [&](std::size_t i, Outcome<Fetched>& outcome) {
                const Selected& s = selected[i];
                if (outcome.error) {
                    record_failure(s, message_of(outcome.error));
                } else {
                    try {
                        // The resource counts as inspected only once its rows are stored. A
                        // failure to store them is handled like a failed fetch, and the scan goes
                        // on with the next resource.
                        store_inspection(s, *outcome.value);
                        ++progress_.inspected;
                        for (const std::string& w : outcome.value->result.warnings)
                            progress_.warnings.push_back(s.row->name + ": " + w);
                    } catch (const std::exception& e) {
                        record_failure(s, e.what());
                    }
                    outcome.value.reset();
                }
                announce(progress_.phase);
            });
        // A stop at this point becomes a warning, not an exception as in the quick phase, because
        // the inventory and the inspections stored so far are kept.
        if (taken < selected.size())
            progress_.warnings.push_back("Deep inspection stopped after " + std::to_string(taken) +
                                         " of " + std::to_string(total) + " resources");
    }

    store::Store& store_;
    host::Host& host_;
    const ScanOptions& options_;
    const TaskControl& control_;
    std::size_t concurrency_;
    settings::SecretVault vault_;
    // Constructed from vault_, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    settings::ConnectionProfiles profiles_;
    std::string tenant_, client_, secret_;
    TokenKeeper keeper_;
    std::string session_id_;
    DiscoveryProgress progress_;
    ScanResult result_;
};

host::Json counts_json(const std::map<std::string, std::int64_t>& counts) {
    // Starting from an explicit object makes an empty map come out as {} and not as null.
    host::Json out = host::Json::object();
    for (const auto& [type, n] : counts)
        out[type] = n;
    return out;
}

} // namespace

int concurrency_setting(const std::map<std::string, std::string>& settings) {
    const auto it = settings.find(kConcurrencyKey);
    if (it == settings.end()) return kDefaultConcurrency;
    try {
        std::size_t used = 0;
        const long value = std::stol(it->second, &used);
        // stol stops at the first character it cannot use, so "8x" would pass as 8 without this
        // comparison. "0" becomes 1 and "99" becomes 16 by clamping, while a number too large for
        // long throws and gives the default.
        if (used != it->second.size()) return kDefaultConcurrency;
        return static_cast<int>(std::clamp<long>(value, 1, kMaxConcurrency));
    } catch (const std::exception&) {
        return kDefaultConcurrency;
    }
}

ScanResult run_scan(store::Store& store, host::Host& host, const ScanOptions& options,
                    const TaskControl& control) {
    if (options.mode != "quick" && options.mode != "deep")
        throw Error("Scan mode must be quick or deep", ErrorCode::InvalidInput);
    if (!store.find_project(options.project_id)) throw project_not_found();
    // With the database file, so that an import of the project in another process waits.
    ProjectLock lock(options.project_id, store.database().getFilename());
    const int concurrency = options.concurrency
                                ? std::clamp(*options.concurrency, 1, kMaxConcurrency)
                                : concurrency_setting(store.get_settings());
    Scan scan(store, host, options, control, concurrency);
    return scan.run();
}

host::Json to_json(const ScanResult& r) {
    return {{"sessionId", r.sessionId},
            {"totalDiscovered", r.totalDiscovered},
            {"totalImported", r.totalImported},
            {"totalSkipped", r.totalSkipped},
            {"totalErrors", r.totalErrors},
            {"warnings", r.warnings},
            {"scanMode", r.scanMode},
            {"totalInspected", r.totalInspected},
            {"totalInspectionFailed", r.totalInspectionFailed},
            {"totalInspectionSkipped", r.totalInspectionSkipped},
            {"durationMs", r.durationMs},
            {"inspectedTypes", counts_json(r.inspectedTypes)},
            {"skippedTypes", counts_json(r.skippedTypes)}};
}

// An empty subscription is sent as null, so a reader can tell that none is being listed without
// testing for an empty text.
host::Json to_json(const DiscoveryProgress& p) {
    host::Json j = {
        {"phase", p.phase},
        {"scanMode", p.scanMode},
        {"subscription", p.subscription.empty() ? host::Json(nullptr) : host::Json(p.subscription)},
        {"discovered", p.discovered},
        {"imported", p.imported},
        {"skipped", p.skipped},
        {"errors", p.errors},
        {"warnings", p.warnings},
        {"inspectionPhase", p.inspectionPhase},
        {"totalToInspect", p.totalToInspect},
        {"inspected", p.inspected},
        {"inspectionFailed", p.inspectionFailed},
        {"inspectionSkipped", p.inspectionSkipped}};
    return j;
}

std::string scan_summary(const ScanResult& r) {
    if (r.scanMode != "deep") return "Discovered " + std::to_string(r.totalImported) + " resources";
    const std::string seconds = text::fixed(static_cast<double>(r.durationMs) / 1000.0, 1);
    return "Discovered " + std::to_string(r.totalImported) + " resources, inspected " +
           std::to_string(r.totalInspected) + " in " + seconds + "s";
}

} // namespace vantrel::discovery

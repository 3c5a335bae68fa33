// Pure rules of the shell: address matching, the error classifier, badge mapping, the
// sidebar's active-item rule and which links may be opened.
#include "ui/shell/error_classifier.h"
#include "ui/shell/external_link.h"
#include "ui/shell/navigation.h"
#include "ui/shell/route_table.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/badges.h"

#include <gtest/gtest.h>

using namespace vantrel::ui;

// Feeds fixed inputs to the shell's decision functions and compares what comes back, mostly
// through tables of cases whose input is printed when a row fails. Addresses go through the route
// table and the sidebar rule, failure texts through the classifier with and without a code, status
// and severity words through the badge mapping, and links through an opener made of recording
// callbacks. The tests share no state: each builds the route table or toast host it needs, and no
// main window is opened.
TEST(RouteTable, LiteralSegmentsWinAndParamsAreCaptured) {
    RouteTable t;
    // Added before the literal "/projects/new", so the first case proves that order does not
    // decide: a table taking the first pattern that fits would answer "/projects/new" with this
    // entry and the id "new".
    t.add("/projects/{projectId}", {}, "Project");
    t.add("/projects/new", {}, "New Project");
    t.add("/projects/{projectId}/resources", {}, "Resources");
    t.add("/dashboard", {}, "Dashboard");
    struct Case {
        const char* address;
        const char* pattern; // "" = no match
        const char* id;
    };
    // A trailing slash and a query string do not count: "/projects/abc/" and
    // "/projects/abc/resources?x=1" still give the id "abc". Segments must match whole and in
    // number, so "/dash" does not reach "/dashboard" and "/projects/abc/nothing" does not fall
    // back to the project's entry.
    const Case cases[] = {
        {"/projects/new", "/projects/new", ""},
        {"/projects/abc", "/projects/{projectId}", "abc"},
        {"/projects/abc/", "/projects/{projectId}", "abc"},
        {"/projects/abc/resources", "/projects/{projectId}/resources", "abc"},
        {"/projects/abc/resources?x=1", "/projects/{projectId}/resources", "abc"},
        {"/projects/abc/nothing", "", ""},
        {"/dashboard", "/dashboard", ""},
        {"/dash", "", ""},
        {"/", "", ""},
    };
    for (const auto& c : cases) {
        auto m = t.match(c.address);
        // An expected miss ends here, since the checks below read through the optional and need a
        // match.
        if (!*c.pattern) {
            EXPECT_FALSE(m.has_value()) << c.address;
            continue;
        }
        ASSERT_TRUE(m.has_value()) << c.address;
        EXPECT_EQ(m->first->pattern, c.pattern) << c.address;
        // Asking for a parameter the pattern does not have gives an empty string, which is what
        // the literal rows expect.
        EXPECT_EQ(m->second.param("projectId"), c.id) << c.address;
    }
}

TEST(RouteTable, ALaterEntryReplacesThePlaceholderButKeepsItsTitle) {
    RouteTable t;
    t.add("/reports", {}, "Reports");
    // This call leaves the title out. The factory is only stored and tested for presence, never
    // called, so no widget is created.
    t.add("/reports", [](AppContext&, const RouteMatch&) { return new QWidget; });
    // The same pattern updates its entry in place; a second entry would leave two candidates for
    // one address.
    ASSERT_EQ(t.entries().size(), 1u);
    // The first add stored an empty factory, so a callable one here can only come from the second.
    EXPECT_TRUE(static_cast<bool>(t.entries()[0].factory));
    EXPECT_EQ(t.entries()[0].title, "Reports");
}

TEST(ErrorClassifier, RulesInOrder) {
    using C = ErrorContext;
    // The context takes part in the choice: the same failure text may be replaced in one context
    // and passed through unchanged in another.
    struct Case {
        const char* failure;
        C context;
        const char* shown; // nullptr: the failure's own text
    };
    // Several rows fit more than one rule and so fix the order: "Your credit balance is too low
    // (429)" holds the rate-limit status, yet must give the billing text, because waiting would
    // not help. Others fix the context: "HTTP 401 Unauthorized" is reworded for the two Azure
    // contexts but kept under General, and a timeout has one text for AiGeneration and another for
    // General.
    const Case cases[] = {
        {"HTTP 401 Unauthorized", C::AzureDiscovery, "Azure rejected the credentials provided."},
        {"HTTP 401 Unauthorized", C::AzureAuth, "Azure rejected the credentials provided."},
        {"HTTP 401 Unauthorized", C::General, nullptr},
        {"Status 403: forbidden", C::AzureAuth,
         "The service principal lacks required permissions."},
        {"Status 403: forbidden", C::Export, nullptr},
        // Whole numbers only: a correlation id that contains the digits is not a status.
        {"Failed (correlation id 7f401a2c-9d1e-4014-b401-0001)", C::AzureDiscovery, nullptr},
        {"Request 14010 failed", C::AzureAuth, nullptr},
        {"trace a429b failed", C::General, nullptr},
        {"Error: insufficient_quota", C::AiGeneration,
         "Your AI provider account is out of credit. This is a billing issue, not a temporary "
         "rate limit, so retrying will not help."},
        {"Your credit balance is too low (429)", C::AiGeneration,
         "Your AI provider account is out of credit. This is a billing issue, not a temporary "
         "rate limit, so retrying will not help."},
        {"HTTP 429", C::General, "Too many requests sent. Please wait and try again."},
        {"Rate limit reached", C::General, "Too many requests sent. Please wait and try again."},
        {"Request timed out", C::AiGeneration,
         "The AI provider took too long to respond. Your data is saved locally."},
        {"Timeout after 30s", C::General, "The request timed out. Check your network connection."},
        {"Network error: ENOTFOUND", C::General, "Unable to reach the remote service."},
        {"Unsupported file", C::FileUpload, "The file could not be parsed."},
        {"Unsupported file", C::Export, nullptr},
        {"Invalid API key", C::MigrationAssessment, nullptr},
        {"Invalid API key", C::AiGeneration, "The AI API key is missing or invalid."},
        {"missing apikey", C::General, "The AI API key is missing or invalid."},
        {"database is locked", C::MigrationAssessment,
         "Another task is writing to the database. Try again when it finishes."},
        {"Something else", C::General, nullptr},
        {"", C::General, nullptr},
        // Whole words only: Azure resource ids, types and names quoted in a message are not
        // the failure's kind, while the same words standing alone are.
        {"Get resource details failed (400 Bad Request): /subscriptions/s/resourceGroups/rg/"
         "providers/Microsoft.Network/virtualNetworks/vnet1",
         C::AzureDiscovery, nullptr},
        {"InvalidTemplate: type 'Microsoft.Network/networkSecurityGroups' is not valid", C::General,
         nullptr},
        {"Resource vnet-network-01 is in a failed state", C::General, nullptr},
        {"Assignment on Microsoft.Authorization/roleAssignments failed (400 Bad Request)",
         C::AzureAuth, nullptr},
        {"Conflict on /providers/Microsoft.Compute/virtualMachines/vm-throttled-01", C::General,
         nullptr},
        {"Gateway gw-timeout-02 reports a conflict", C::General, nullptr},
        {"VM sql-api_key-rotation failed", C::General, nullptr},
        {"Failed to connect: network is unreachable.", C::General,
         "Unable to reach the remote service."},
        {"Request was throttled by Resource Manager", C::AzureDiscovery,
         "Too many requests sent. Please wait and try again."},
        {"OpenAI API error 401 Unauthorized (invalid_api_key): Incorrect key", C::AiGeneration,
         "The AI API key is missing or invalid."},
    };
    for (const auto& c : cases) {
        const QString failure = QString::fromUtf8(c.failure);
        // Where no text is given the input itself is expected, so the row passes only if the
        // classifier returns it unaltered; this covers the empty failure too.
        EXPECT_EQ(classify_error(failure, c.context),
                  c.shown ? QString::fromUtf8(c.shown) : failure)
            << c.failure;
    }
}

// The code decides before the words: a failure's kind needs no keyword in its text, and a
// text complete as it stands is not rewritten because it happens to hold one.
TEST(ErrorClassifier, CodesDecideBeforeWords) {
    using C = ErrorContext;
    using E = ErrorCode;
    // The fields of the table above plus the code, which goes to the overload taking three
    // arguments.
    struct Case {
        E code;
        const char* failure;
        C context;
        const char* shown; // nullptr: the failure's own text
    };
    const char* const rate = "Too many requests sent. Please wait and try again.";
    // The code wins over digits in the text: Forbidden with "401 seconds" gives the permissions
    // text, not the credentials one. Words still refine a code, as RateLimit with
    // "insufficient_quota" becomes the billing text, and they decide alone when the code is
    // General, as with "HTTP 429". The context matters here as well: InvalidInput is reworded for
    // FileUpload and kept under General, and Auth is kept under General.
    const Case cases[] = {
        {E::Auth, "Authentication failed: AADSTS7000215", C::AzureAuth,
         "Azure rejected the credentials provided."},
        {E::Auth, "Authentication failed: AADSTS7000215", C::General, nullptr},
        {E::Forbidden, "List resources failed: AuthorizationFailed", C::AzureDiscovery,
         "The service principal lacks required permissions."},
        // A body quoting another status than the reply's own.
        {E::Forbidden, "Failed (403 Forbidden): retry after 401 seconds", C::AzureDiscovery,
         "The service principal lacks required permissions."},
        {E::RateLimit, "Get resource details failed: slow down", C::AzureDiscovery, rate},
        {E::RateLimit, "Error: insufficient_quota", C::AiGeneration,
         "Your AI provider account is out of credit. This is a billing issue, not a temporary "
         "rate limit, so retrying will not help."},
        {E::Timeout, "Operation abandoned after 300 ms", C::AiGeneration,
         "The AI provider took too long to respond. Your data is saved locally."},
        {E::Timeout, "Operation abandoned after 300 ms", C::Export,
         "The request timed out. Check your network connection."},
        {E::Network, "Request failed: Couldn't connect to server", C::General,
         "Unable to reach the remote service."},
        // Texts complete as they stand keep their words.
        {E::Stopped, "Discovery stopped.", C::AzureDiscovery, nullptr},
        {E::Busy,
         "Another import or mapping is running on this project. Try again when it finishes.",
         C::AzureDiscovery, nullptr},
        {E::ProjectNotFound, "Project not found", C::General, nullptr},
        {E::NotFound, "Connection profile not found (network profile)", C::General, nullptr},
        {E::MissingKey, "Configure your AI API key in Settings first", C::AiGeneration, nullptr},
        {E::InvalidInput, "Unsupported file type: \"a.txt\"", C::FileUpload,
         "The file could not be parsed."},
        {E::InvalidInput, "Option --out needs a value", C::General, nullptr},
        // SQLite's own busy words read as the busy text whatever the code.
        {E::Busy, "database is locked", C::General,
         "Another task is writing to the database. Try again when it finishes."},
        {E::General, "HTTP 429", C::General, rate},
    };
    for (const auto& c : cases) {
        const QString failure = QString::fromUtf8(c.failure);
        EXPECT_EQ(classify_error(c.code, failure, c.context),
                  c.shown ? QString::fromUtf8(c.shown) : failure)
            << c.failure;
    }
}

TEST(Badges, StatusMapping) {
    struct Case {
        const char* status;
        BadgeLook look;
        const char* label;
    };
    // The look ignores case but needs the whole word: "READY" is a success, while
    // "completed_with_errors" is neutral despite its beginning. The label raises the first letter
    // of each word, leaves the other letters alone and turns a run of separators into one space,
    // so "partly--done__x" reads "Partly Done X". An empty status is shown as a dash.
    const Case cases[] = {
        {"completed", BadgeLook::Success, "Completed"},
        {"READY", BadgeLook::Success, "READY"},
        {"validated", BadgeLook::Success, "Validated"},
        {"in_progress", BadgeLook::Warning, "In Progress"},
        {"ingesting", BadgeLook::Warning, "Ingesting"},
        {"interrupted", BadgeLook::Warning, "Interrupted"},
        {"failed", BadgeLook::Destructive, "Failed"},
        {"Error", BadgeLook::Destructive, "Error"},
        {"created", BadgeLook::Neutral, "Created"},
        {"completed_with_errors", BadgeLook::Neutral, "Completed With Errors"},
        {"partly--done__x", BadgeLook::Neutral, "Partly Done X"},
        {"", BadgeLook::Neutral, "\u2014"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(status_look(c.status), c.look) << c.status;
        EXPECT_EQ(status_label(c.status), QString::fromUtf8(c.label)) << c.status;
    }
}

TEST(Badges, SeverityMappingAndRank) {
    struct Case {
        const char* value;
        const char* label;
        BadgeLook look;
        int rank;
    };
    // Unlike a status label, the severity label is normalised, so "HIGH" reads "High". A lower
    // rank is more severe. An unknown word borrows the label and look of "info" but ranks 9
    // instead of 4, which keeps the two apart when ordering by rank.
    const Case cases[] = {
        {"critical", "Critical", BadgeLook::DestructiveStrong, 0},
        {"HIGH", "High", BadgeLook::Destructive, 1},
        {"medium", "Medium", BadgeLook::Warning, 2},
        {"Low", "Low", BadgeLook::Info, 3},
        {"info", "Info", BadgeLook::Neutral, 4},
        {"severe", "Info", BadgeLook::Neutral, 9},
    };
    for (const auto& c : cases) {
        const Severity s = severity_of(c.value);
        EXPECT_EQ(s.label, c.label) << c.value;
        EXPECT_EQ(s.look, c.look) << c.value;
        EXPECT_EQ(s.rank, c.rank) << c.value;
    }
}

TEST(Navigation, ProjectModeAndActiveItems) {
    // "new" stands where an id would but is not one; taking it as an id would put the sidebar into
    // project mode for a project that does not exist.
    EXPECT_EQ(project_id_from_address("/projects/new"), "");
    EXPECT_EQ(project_id_from_address("/projects"), "");
    EXPECT_EQ(project_id_from_address("/projects/abc/resources"), "abc");
    EXPECT_EQ(project_id_from_address("/dashboard"), "");

    const auto items = project_navigation("abc");
    // Collects the labels of all active items instead of stopping at the first, so the comparisons
    // below also fail when a second item lights up.
    auto active = [&](const QString& address) {
        QStringList out;
        for (const auto& i : items)
            if (is_active(i, address)) out << i.label;
        return out;
    };
    // The overview's address, "/projects/abc", is a prefix of this one. If it matched by prefix
    // like the others, the list would hold both "Overview" and "Resources".
    EXPECT_EQ(active("/projects/abc/resources"), QStringList{"Resources"});
    EXPECT_EQ(active("/projects/abc"), QStringList{"Overview"});
    // A page below an item's address keeps that item active.
    EXPECT_EQ(active("/projects/abc/resources/extra"), QStringList{"Resources"});
    // "/projects/abcd" begins with the same characters as "/projects/abc" but is another segment,
    // so no item of project abc may light up.
    EXPECT_EQ(active("/projects/abcd/resources"), QStringList{});

    QStringList global;
    // The creation page has no project id, so the global list covers it: "/projects/new" lies
    // below "/projects" and lights that item.
    for (const auto& i : global_navigation())
        if (is_active(i, "/projects/new")) global << i.label;
    EXPECT_EQ(global, QStringList{"Projects"});
}

TEST(ExternalLink, OnlyWebAndMailAddressesAreOpened) {
    for (const char* ok : {"https://example.com/a", "http://example.com", "mailto:a@b.example"})
        EXPECT_TRUE(is_openable_link(QUrl(ok))) << ok;
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.example",
                            "https://", "mailto:", "vantrel://x"})
        EXPECT_FALSE(is_openable_link(QUrl(bad))) << bad;
}

TEST(ExternalLink, FallsBackToTheClipboardThenToAnError) {
    ToastHost toasts;
    // Shared by the openers below through capture by reference. The copied list is not cleared
    // between the first two calls, so its single entry after the second also shows that the first
    // copied nothing.
    QStringList opened, copied;
    // The first callable opens the address, the second copies it; each returns whether it
    // succeeded, and that result decides whether the next fallback is tried.
    LinkOpener works{[&](const QUrl& u) {
                         opened << u.toString();
                         return true;
                     },
                     [&](const QString& s) {
                         copied << s;
                         return true;
                     }};
    open_external_link("https://example.com/keys", toasts, works);
    EXPECT_EQ(opened, QStringList{"https://example.com/keys"});
    // A link that opened needs no message.
    EXPECT_TRUE(toasts.shown().empty());

    // Opening fails and copying works: the user is informed, not shown an error, because the link
    // is still at hand.
    LinkOpener no_browser{[](const QUrl&) { return false; },
                          [&](const QString& s) {
                              copied << s;
                              return true;
                          }};
    open_external_link("https://example.com/keys", toasts, no_browser);
    // Stops the test before the indexing below when no toast was shown.
    ASSERT_EQ(toasts.shown().size(), 1u);
    EXPECT_EQ(toasts.shown()[0].kind, ToastKind::Info);
    EXPECT_EQ(toasts.shown()[0].title,
              "Couldn't open the browser. The link was copied to your clipboard instead.");
    EXPECT_EQ(copied, QStringList{"https://example.com/keys"});

    // Cleared so that the count of one below covers the next call alone.
    toasts.dismiss_all();
    // With both ways failing, the toast must spell the address out, as it is then the only place
    // the user can read it from.
    LinkOpener nothing{[](const QUrl&) { return false; }, [](const QString&) { return false; }};
    open_external_link("https://example.com/keys", toasts, nothing);
    ASSERT_EQ(toasts.shown().size(), 1u);
    EXPECT_EQ(toasts.shown()[0].kind, ToastKind::Error);
    EXPECT_EQ(toasts.shown()[0].title,
              "Couldn't open the link. Visit https://example.com/keys manually.");

    // A refused scheme reaches neither the opener nor the clipboard.
    toasts.dismiss_all();
    // Both lists still hold the earlier address and would fail the emptiness checks below.
    opened.clear();
    copied.clear();
    // Uses the opener whose callbacks succeed and record, so an attempt to open or copy would
    // leave a trace in the lists.
    open_external_link("file:///etc/passwd", toasts, works);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(copied.isEmpty());
    ASSERT_EQ(toasts.shown().size(), 1u);
    EXPECT_EQ(toasts.shown()[0].kind, ToastKind::Error);
}

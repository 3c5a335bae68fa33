/*
 * Fills a side panel with one resource at a time. show_resource puts up a loading line, has the
 * resource's detail read from the store, and hands the result to fill, which lays out the sections
 * from top to bottom. The plain fields and tags come from a copy of the resource, the inspection
 * and relationships from that read, and linked resources and findings from the shared index in
 * index_. A sequence number ties each read to the selection that asked for it.
 */
#include "ui/resources/resource_detail_panel.h"
#include "ui/widgets/format.h"
#include "ui/widgets/layouts.h"

#include "core/ingest/type_vocabulary.h"
#include "core/store/store.h"
#include "ui/shell/app_context.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/style.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel::ui {

namespace {

// Both limits belong to the higher band: 0.8 is High, 0.79 and 0.5 are Medium, 0.49 is Low. The
// relationships card in resources_screen.cpp counts its bands with the same limits, so change them
// together.
QString confidence_label(double c) {
    return c >= 0.8 ? "High" : c >= 0.5 ? "Medium" : "Low";
}

// Missing text, malformed JSON and JSON that isn't an object all come back as an empty object, so
// callers need just one isEmpty test to leave a section out.
QJsonObject json_object(const store::OptText& text) {
    if (!text) return {};
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(*text));
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

ResourceDetailPanel::ResourceDetailPanel(AppContext& context, QWidget* parent)
    : QFrame(parent), context_(context) {
    setObjectName("resourceDetail");
    auto* col = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(style::make_label("Resource Details", "heading", this), 1);
    auto* close = new QToolButton(this);
    close->setObjectName("detailClose");
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip("Close details (Esc)");
    // The button's text is only a multiplication sign, so assistive tools get a name in words.
    close->setAccessibleName("Close details");
    close->setCursor(Qt::PointingHandCursor);
    close->setAutoRaise(true);
    // The panel doesn't hide itself: its owner also has a selection to clear, so the click is
    // passed on as a signal.
    connect(close, &QToolButton::clicked, this, &ResourceDetailPanel::close_requested);
    head->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(head);
    // A layout of its own for what changes with the selection, so that emptying it leaves the
    // heading and the close button in place.
    content_ = new QVBoxLayout;
    col->addLayout(content_);
    col->addStretch(1);
    // Wide enough for a field line, narrow enough to leave the table its columns at 1024.
    setMinimumWidth(250);
    setMaximumWidth(380);
}

void ResourceDetailPanel::clear_content() {
    clear_layout(content_);
}

// The index must not be null, as fill dereferences it without a test. It is replaced together with
// sequence_, so a read that passes the sequence test is laid out with the index it was selected
// with.
void ResourceDetailPanel::show_resource(const store::Resource& resource,
                                        std::shared_ptr<const ResourcesIndex> index) {
    resource_id_ = resource.id;
    index_ = std::move(index);
    clear_content();
    content_->addWidget(style::make_label("Loading...", "muted", this));
    const std::uint64_t sequence = ++sequence_;
    const std::string id = resource.id;
    // The callback runs after this call has returned, when the caller's reference may no longer be
    // valid, so it carries its own copy.
    store::Resource copy = resource;
    context_.run<Details>(
        this, [id](store::Store& s) { return ingest::read_resource_detail(s, id); },
        [this, sequence, copy](Outcome<Details> outcome) {
            // Drops an overtaken read. Select A (sequence 1), then B (sequence 2): if A's result
            // arrives late, 1 differs from 2 and B's content stays.
            if (sequence != sequence_) return;
            clear_content();
            if (!outcome.ok()) {
                content_->addWidget(style::make_label(
                    "Couldn't load resource details: " + outcome.error, "muted", this));
                return;
            }
            fill(copy, *outcome.value);
        });
}

// Appends to content_, which the caller has emptied. The pointers gathered below point into r, d
// and the index, and are used only during this call; the widgets get their own text.
void ResourceDetailPanel::fill(const store::Resource& r, const Details& d) {
    auto add = [&](QWidget* w) { content_->addWidget(w); };
    auto section = [&](const QString& title) { add(style::make_label(title, "eyebrow", this)); };
    auto* name = style::make_label(qs(r.name), "title", this);
    name->setWordWrap(true);
    add(name);
    add(style::make_label(qs(ingest::effective_display(r.type).label), "muted", this));
    // Pointers to the optional fields, so the loop can skip those that are absent or empty without
    // copying any.
    const std::pair<const char*, const store::OptText*> rows[] = {
        {"Resource Group", &r.resource_group},
        {"Location", &r.location},
        {"SKU", &r.sku},
        {"Subscription", &r.subscription}};
    for (const auto& [label, value] : rows) {
        if (!*value || (*value)->empty()) continue;
        // The bold label makes this line rich text, so the value is escaped: a value such as "a<b"
        // would otherwise be read as the start of a tag.
        auto* line =
            new QLabel(QString("<b>%1</b>  %2").arg(label, qs(**value).toHtmlEscaped()), this);
        line->setWordWrap(true);
        add(line);
    }

    section("Inspection");
    if (!d.inspection) {
        add(style::make_label("Not inspected (run Deep Scan)", "muted", this));
    } else {
        // A status other than "completed" is shown by its own name after the cross.
        const bool done = d.inspection->status == "completed";
        add(new QLabel(
            (done ? QString("✓ Deeply inspected") : "✗ Inspection " + qs(d.inspection->status)) +
                "  [" + qs(d.inspection->azure_resource_type) + "]",
            this));
        const QJsonObject props = json_object(d.inspection->normalized_properties);
        if (!props.isEmpty()) {
            section("Configuration");
            for (auto it = props.begin(); it != props.end(); ++it) {
                const QJsonValue v = it.value();
                // Only plain values get a line. With {"count": 3, "disks": [], "size": "S"} the
                // panel shows "count: 3" and "size: S" and leaves out the array.
                if (v.isNull() || v.isObject() || v.isArray() || v.isUndefined()) continue;
                const QString text = v.isString() ? v.toString()
                                     : v.isBool() ? (v.toBool() ? "true" : "false")
                                                  : QString::number(v.toDouble());
                add(new QLabel(it.key() + ": " + text, this));
            }
        }
        if (d.inspection->warnings) {
            const auto warnings =
                QJsonDocument::fromJson(QByteArray::fromStdString(*d.inspection->warnings));
            // Text that isn't a JSON array, or is an empty one, gives no warnings section.
            if (warnings.isArray() && !warnings.array().isEmpty()) {
                section("Inspection Warnings");
                for (const auto& w : warnings.array())
                    add(new QLabel(w.toString(), this));
            }
        }
    }

    struct Link {
        const store::Relationship* rel;
        const store::Resource* other;
        ingest::LinkSide side;
    };
    std::vector<Link> links;
    for (const auto& rel : d.relationships) {
        // Works out which resource is at the far end of the relationship and on which side this
        // one stands.
        const auto end = ingest::end_of(rel, r.id);
        auto it = index_->by_id.find(end.other_id);
        // A far end that isn't in the index has no name to show, so its relationship is left out.
        // The count in the heading is taken from links and thus matches the lines below it.
        if (it != index_->by_id.end())
            links.push_back({&rel, &(*index_->resources)[it->second], end.side});
    }
    section(QString("Relationships (%1)").arg(links.size()));
    if (links.empty()) add(style::make_label("No relationships found.", "muted", this));
    for (const auto& [rel, other, side] : links) {
        auto* line = new QWidget(this);
        line->setObjectName("relationshipLine");
        // The line is split over arrows, badges and a name; this gives it one readable sentence.
        line->setAccessibleName(
            qs(ingest::relationship_line(rel->relationship_type, side, other->name)));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        const auto arrows = ingest::link_arrows(side);
        if (!arrows.before.empty()) h->addWidget(new QLabel(qs(arrows.before), line));
        h->addWidget(new Badge(qs(rel->relationship_type), BadgeLook::Outline, line));
        auto* other_name = new QLabel(
            (arrows.after.empty() ? QString() : qs(arrows.after) + ' ') + qs(other->name), line);
        // Keeps a name that contains markup characters from being rendered as rich text.
        other_name->setTextFormat(Qt::PlainText);
        h->addWidget(other_name, 1);
        h->addWidget(new Badge(confidence_label(rel->confidence), BadgeLook::Neutral, line));
        add(line);
    }

    // Findings hold their resources as a JSON array of ids, so each list is parsed and searched
    // for this resource. The break keeps a finding that names the id twice from being listed
    // twice.
    std::vector<const store::Finding*> findings;
    for (const auto& f : index_->findings) {
        if (!f.resource_ids) continue;
        const auto ids = QJsonDocument::fromJson(QByteArray::fromStdString(*f.resource_ids));
        for (const auto& v : ids.array())
            if (v.toString().toStdString() == r.id) {
                findings.push_back(&f);
                break;
            }
    }
    if (!findings.empty()) {
        section(QString("Findings (%1)").arg(findings.size()));
        for (const auto* f : findings) {
            auto* line = new QWidget(this);
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(make_severity_badge(qs(f->severity), line));
            auto* title = new QLabel(qs(f->title), line);
            title->setWordWrap(true);
            h->addWidget(title, 1);
            add(line);
        }
    }

    const QJsonObject tags = json_object(r.tags);
    if (!tags.isEmpty()) {
        section("Tags");
        // Going through QVariant gives number and boolean tag values a text too, where
        // QJsonValue's own toString would return an empty one.
        for (auto it = tags.begin(); it != tags.end(); ++it)
            add(new Badge(it.key() + ": " + it.value().toVariant().toString(), BadgeLook::Neutral,
                          this));
    }
}

} // namespace vantrel::ui

// The diagram at the size of a large estate: 5,000 resources in 200 groups with 8,000
// relationships. Build + layout (target 50 ms), opening the canvas from the store to its
// first painted frame (1 s), a full repaint while panning at fit zoom (16 ms) and one at a
// new zoom, the PNG export (2 s).
#include "core/store/store.h"
#include "core/topology/draft.h"
#include "fixtures/test_db.h"
#include "render/diagram_export.h"
#include "ui/topology/topology_canvas.h"
#include "ui/topology/topology_scene.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

#include <random>

using namespace vantrel;

namespace {

// The kind of each resource and link below comes from its index by remainder, so the literals 10
// and 3 used there must match the sizes of these tables.
constexpr int kResources = 5000, kGroups = 200, kRelationships = 8000;
const char* const kTypes[] = {"virtual-machine", "disk",     "network-interface", "vnet",
                              "subnet",          "nsg",      "storage-account",   "app-service",
                              "database",        "key-vault"};
const char* const kEvidence[] = {"direct", "inferred", "name_pattern"};

struct Inventory {
    std::vector<store::Resource> resources;
    std::vector<store::Relationship> relationships;
};

// Makes the resources by index and the links by seeded random picks, so every run of one build
// sees the same estate. Because 10 and 4 both divide 200, all 25 members of a group share one type
// and either all or none have an Azure id.
Inventory make_inventory() {
    Inventory inv;
    std::mt19937 rng(7);
    for (int i = 0; i < kResources; ++i) {
        store::Resource r;
        // Starting at 100000 keeps every number at six digits, so sorting as text matches sorting
        // by number.
        r.id = "res-" + std::to_string(100000 + i);
        r.name = "resource-" + std::to_string(100000 + i);
        r.type = kTypes[i % 10];
        r.resource_group = "rg-" + std::to_string(i % kGroups);
        // Groups span subscriptions: rg-0 holds resource 0 in sub-0, 200 in sub-2 and 400 in
        // sub-1.
        r.subscription = "sub-" + std::to_string(i % 3);
        r.location = "westeurope";
        // Every fourth resource, 1,250 in all, goes without an Azure id.
        if (i % 4) r.azure_resource_id = "/subscriptions/s/" + r.name;
        inv.resources.push_back(std::move(r));
    }
    // The upper bound is inclusive, hence the minus one. Source and target are drawn
    // independently, so a link may repeat or join a resource to itself.
    std::uniform_int_distribution<int> pick(0, kResources - 1);
    for (int i = 0; i < kRelationships; ++i) {
        store::Relationship rel;
        rel.id = "rel-" + std::to_string(i);
        rel.source_resource_id = inv.resources[pick(rng)].id;
        rel.target_resource_id = inv.resources[pick(rng)].id;
        rel.relationship_type = i % 5 == 0 ? "contains" : "depends_on";
        rel.evidence_type = kEvidence[i % 3];
        // Runs from 0.4 to 0.9 in six steps. As evidence cycles in threes, direct links get 0.4 or
        // 0.7, inferred ones 0.5 or 0.8 and name patterns 0.6 or 0.9.
        rel.confidence = 0.4 + 0.1 * (i % 6);
        inv.relationships.push_back(std::move(rel));
    }
    return inv;
}

// Built on first use and then shared read-only, so its cost falls outside the loops that call for
// it beforehand.
const Inventory& inventory() {
    static const Inventory inv = make_inventory();
    return inv;
}

// The layout works on the node list in place, so the document itself is returned afterwards.
// Callers do this before their timed loops.
topology::Document laid_out() {
    auto t = topology::build_deterministic(inventory().resources, inventory().relationships);
    topology::layout(t.document.nodes);
    return t.document;
}

void BM_BuildAndLayout(benchmark::State& state) {
    const auto& inv = inventory();
    for (auto _ : state) {
        auto t = topology::build_deterministic(inv.resources, inv.relationships);
        topology::layout(t.document.nodes);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_BuildAndLayout)->Unit(benchmark::kMillisecond);

// The store as the screen reads it, then the scene, the canvas fitted, one frame painted.
void BM_OpenToFirstFrame(benchmark::State& state) {
    testing::TestDb db;
    const auto project =
        db.store().create_project({.name = "Large", .project_type = "inherited"}).id;
    {
        // Fills the store once, off the clock. The rows carry no id of their own, so the links
        // cannot reuse those of the in-memory inventory; they are drawn from the resources read
        // back after the import.
        const auto& inv = inventory();
        std::vector<store::NewResource> rows;
        for (const auto& r : inv.resources) {
            store::NewResource n;
            n.project_id = project;
            n.name = r.name;
            n.type = r.type;
            n.resource_group = r.resource_group;
            n.subscription = r.subscription;
            n.location = r.location;
            n.azure_resource_id = r.azure_resource_id;
            rows.push_back(std::move(n));
        }
        auto ds = db.store().create_data_source(project, "csv", "large.csv", 1);
        db.store().import_resources(project, ds.id, rows);
        const auto stored = db.store().list_resources(project);
        std::mt19937 rng(7);
        std::uniform_int_distribution<std::size_t> pick(0, stored.size() - 1);
        // One transaction holds all 8,000 links, and is committed before the timed loop starts.
        SQLite::Transaction tx(db.db());
        for (int i = 0; i < kRelationships; ++i)
            db.store().add_relationship({.project_id = project,
                                         .source_resource_id = stored[pick(rng)].id,
                                         .target_resource_id = stored[pick(rng)].id,
                                         .relationship_type = "depends_on",
                                         .evidence_type = kEvidence[i % 3],
                                         .confidence = 0.4 + 0.1 * (i % 6)});
        tx.commit();
    }
    for (auto _ : state) {
        const auto opened = topology::open_topology(db.store(), project, {});
        // Declared before the canvas that points to it, so that it is destroyed after it.
        ui::TopologyScene scene;
        scene.load(opened.topology.document);
        ui::TopologyCanvas canvas(&scene);
        // The size must be set before fitting, because the fitted zoom depends on the viewport.
        canvas.resize(1280, 720);
        canvas.show();
        canvas.fit(0.2);
        // Paints at once into a pixmap, so the frame is complete without running the event loop.
        QPixmap frame = canvas.viewport()->grab();
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RepaintAtFit(benchmark::State& state) {
    ui::TopologyScene scene;
    auto doc = laid_out();
    // Edges are removed from the document before loading, so the scene never holds them in the
    // nodes-only run.
    if (state.range(0) == 0) doc.edges.clear();
    scene.load(doc);
    ui::TopologyCanvas canvas(&scene);
    canvas.resize(1280, 720);
    canvas.show();
    canvas.fit(0.2);
    // Allocated once, so that the loop measures painting and not the creation of a pixmap.
    QPixmap frame(canvas.viewport()->size());
    for (auto _ : state) {
        // Moves the view by one step before each frame, as a pan does, while the zoom stays the
        // same.
        canvas.horizontalScrollBar()->setValue(canvas.horizontalScrollBar()->value() + 1);
        canvas.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
}
// Arg 1: with the edges; 0: nodes only, to show where the time goes.
BENCHMARK(BM_RepaintAtFit)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A frame nothing can be reused for: the zoom changes every time (a wheel step, a frame of
// the zoom buttons' glide), so the edges are drawn again from scratch.
void BM_RepaintNewZoom(benchmark::State& state) {
    ui::TopologyScene scene;
    scene.load(laid_out());
    ui::TopologyCanvas canvas(&scene);
    canvas.resize(1280, 720);
    canvas.show();
    canvas.fit(0.2);
    // Taken once after fitting, and passed with every zoom change so that the view does not drift.
    const QPointF centre = canvas.mapToScene(canvas.viewport()->rect().center());
    const double fit = canvas.zoom();
    QPixmap frame(canvas.viewport()->size());
    bool odd = false;
    for (auto _ : state) {
        // Alternates between 1.01 times the fitted zoom and the fitted zoom itself, so each frame
        // differs from the last while the scale stays near fit however many iterations run.
        canvas.set_zoom((odd = !odd) ? fit * 1.01 : fit, centre);
        canvas.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_RepaintNewZoom)->Unit(benchmark::kMillisecond);

void BM_PngExport(benchmark::State& state) {
    // Laid out before the loop, so that only the export is timed.
    const auto doc = laid_out();
    for (auto _ : state)
        benchmark::DoNotOptimize(render::render_png(doc, false));
}
BENCHMARK(BM_PngExport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is created, which reads it. A value already in the
    // environment is kept, so the benchmarks can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets and pixmaps need this object, so it must exist before the benchmarks run. It also
    // takes Qt's own options out of the arguments before the benchmark library parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

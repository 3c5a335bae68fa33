// The diagram export use case: the renderer's bytes go through the host's registered write,
// then the export history records the format; a failure records nothing.
#include "core/error.h"
#include "core/topology/diagram_export.h"
#include "fixtures/export_project.h"
#include "fixtures/file_bytes.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_db.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace vantrel;
namespace topology = vantrel::topology;

using vantrel::testing::file_bytes;

namespace {

// Writes what it was asked to draw, so a test reads which document was exported.
class EchoRenderer final : public topology::DiagramRenderer {
public:
    // The line names the format, project, number of nodes and theme, for example "svg Contoso 2
    // light". A wrong document, name or theme reaching the renderer therefore changes the bytes of
    // the saved file.
    std::string render(topology::DiagramFormat format, const topology::Document& document,
                       const std::string& project_name, bool dark) override {
        return std::string(topology::diagram_format_name(format)) + " " + project_name + " " +
               std::to_string(document.nodes.size()) + (dark ? " dark" : " light");
    }
};

// Stores one VM in group "rg" before each test, so the project's own diagram has two nodes, the
// group box and the VM. That sets it apart from the empty documents some cases pass in.
class DiagramExportUseCase : public vantrel::testing::ExportProject {
protected:
    DiagramExportUseCase() {
        store::NewResource in;
        in.project_id = project_;
        in.name = "vm-1";
        in.type = "virtual-machine";
        in.resource_group = "rg";
        db_.store().add_resource(in);
    }
    EchoRenderer renderer_;
};

} // namespace

TEST_F(DiagramExportUseCase, SavesTheFileAndRecordsItsFormat) {
    // No document and an empty document are different requests. The first draws the stored
    // project, giving 2 nodes; the second is drawn as given, with 0, and must not be replaced by
    // the stored one.
    struct Case {
        topology::DiagramFormat format;
        const char* file;
        std::optional<topology::Document> document;
        const char* expected;
    } cases[] = {
        // Without a document: the diagram the project opens with (a container and a node).
        {topology::DiagramFormat::Svg, "d.svg", std::nullopt, "svg Contoso 2 light"},
        {topology::DiagramFormat::Drawio, "d.drawio", topology::Document{},
         "drawio Contoso 0 light"},
        {topology::DiagramFormat::Png, "d.png", topology::Document{}, "png Contoso 0 light"},
    };
    for (const auto& c : cases) {
        const std::string path = (out_ / c.file).string();
        const auto done = topology::export_diagram(db_.store(), host_, renderer_, project_,
                                                   c.format, path, c.document, false, {});
        EXPECT_EQ(file_bytes(path), c.expected);
        // The reported size is that of the rendered text, which the line above has just found in
        // the file.
        EXPECT_EQ(done.bytes, std::string(c.expected).size());
        // The front of the history has to be the export just made, so the list is expected newest
        // first.
        const auto latest = db_.store().export_history().front();
        EXPECT_EQ(latest.format, topology::diagram_format_name(c.format));
        EXPECT_EQ(latest.file_path, path);
    }
    // One row for each of the three cases, with the project's status changed by exporting.
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM export_history"), 3);
    EXPECT_EQ(db_.store().get_project(project_).status, "exported");
}

TEST_F(DiagramExportUseCase, ARefusedPathOrAStopRecordsNothing) {
    // A relative path is refused with an Error, even though the project and the format are valid.
    EXPECT_THROW(topology::export_diagram(db_.store(), host_, renderer_, project_,
                                          topology::DiagramFormat::Svg, "relative.svg",
                                          std::nullopt, false, {}),
                 Error);
    std::stop_source stop;
    // The stop is requested before the export begins, so the call meets a token that is already
    // set. It must end with Stopped, which is how a cancelled export is told apart from a failed
    // one.
    stop.request_stop();
    TaskControl stopped{stop.get_token(), {}};
    EXPECT_THROW(topology::export_diagram(db_.store(), host_, renderer_, project_,
                                          topology::DiagramFormat::Json, (out_ / "d.json").string(),
                                          topology::Document{}, false, stopped),
                 Stopped);
    // Checked before the next call, which uses the same path, so that the result belongs to the
    // stopped export.
    EXPECT_FALSE(std::filesystem::exists(out_ / "d.json"));
    // The path is usable this time and the project id is unknown, so the Error comes from the
    // lookup of the project.
    EXPECT_THROW(topology::export_diagram(db_.store(), host_, renderer_, "nope",
                                          topology::DiagramFormat::Json, (out_ / "d.json").string(),
                                          std::nullopt, false, {}),
                 Error);
    // Counted after all three failures, so a row left by any of them would be seen.
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM export_history"), 0);
}

TEST(DiagramFormats, NamesRoundTripAndOthersAreRefused) {
    for (auto f :
         {topology::DiagramFormat::Png, topology::DiagramFormat::Pdf, topology::DiagramFormat::Svg,
          topology::DiagramFormat::Json, topology::DiagramFormat::Drawio})
        EXPECT_EQ(topology::parse_diagram_format(topology::diagram_format_name(f)), f);
    // Parsing wants the exact name: upper case is refused, and so is "draw.io", although "drawio"
    // is accepted. The result is then an empty optional, not an exception.
    for (const char* other : {"", "PNG", "xml", "draw.io"})
        EXPECT_FALSE(topology::parse_diagram_format(other)) << other;
}

/*
 * Registers the upload page's path and builds an UploadScreen for the project id taken from that
 * path.
 */
#include "ui/ingest/upload_screen.h"
#include "ui/route_list.h"
#include "ui/shell/route_table.h"

namespace vantrel::ui {

void add_ingest_routes(RouteTable& t) {
    t.add(
        "/projects/{projectId}/upload",
        [](AppContext& c, const RouteMatch& m) {
            return new UploadScreen(c, m.param("projectId"));
        },
        "Upload Data");
}

} // namespace vantrel::ui

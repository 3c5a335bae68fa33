// "Resource Details" beside the table: the selected resource's fields, its latest
// inspection, relationships, findings and tags. Relationships and the inspection are read
// off the UI thread each time a resource is selected; only the latest read is shown.
#pragma once

#include "core/ingest/resource_overview.h"
#include "core/store/records.h"

#include <QFrame>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QVBoxLayout;

namespace vantrel::ui {

class AppContext;

using ingest::ResourcesIndex;

class ResourceDetailPanel : public QFrame {
    Q_OBJECT
public:
    ResourceDetailPanel(AppContext& context, QWidget* parent = nullptr);

    void show_resource(const store::Resource& resource,
                       std::shared_ptr<const ResourcesIndex> index);
    const std::string& resource_id() const { return resource_id_; }

signals:
    // The panel's close button was clicked.
    void close_requested();

private:
    using Details = ingest::ResourceDetail;
    void clear_content();
    void fill(const store::Resource& r, const Details& d);

    AppContext& context_;
    QVBoxLayout* content_;
    std::string resource_id_;
    std::shared_ptr<const ResourcesIndex> index_;
    std::uint64_t sequence_ = 0;
};

} // namespace vantrel::ui

// "Resource Details" beside the table: the selected resource's fields, its latest
// inspection, relationships, findings and tags. Relationships and the inspection are read
// off the UI thread each time a resource is selected; only the latest read is shown.
#pragma once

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

struct ResourcesIndex {
    std::shared_ptr<const std::vector<store::Resource>> resources;
    std::unordered_map<std::string, std::size_t> by_id;
    std::vector<store::Finding> findings;
};

class ResourceDetailPanel : public QFrame {
    Q_OBJECT
public:
    ResourceDetailPanel(AppContext& context, QWidget* parent = nullptr);

    void show_resource(const store::Resource& resource,
                       std::shared_ptr<const ResourcesIndex> index);
    const std::string& resource_id() const { return resource_id_; }

private:
    struct Details {
        std::vector<store::Relationship> relationships;
        std::optional<store::Inspection> inspection;
    };
    void clear_content();
    void fill(const store::Resource& r, const Details& d);

    AppContext& context_;
    QVBoxLayout* content_;
    std::string resource_id_;
    std::shared_ptr<const ResourcesIndex> index_;
    std::uint64_t sequence_ = 0;
};

} // namespace vantrel::ui

// The one way an export reaches the disk, for screens and the command line alike: the path
// the user chose is registered with the host, then the whole file is written under the
// token it issued.
#pragma once

#include "core/host/host.h"

#include <string>
#include <string_view>

namespace vantrel::host {

inline void save_export(Host& host, const std::string& path, std::string_view bytes) {
    host.write_registered_export(host.register_export_path(path), bytes);
}

inline void save_text_export(Host& host, const std::string& path, const std::string& text) {
    host.write_registered_text_export(host.register_export_path(path), text);
}

} // namespace vantrel::host

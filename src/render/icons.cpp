/*
 * Resolves icon paths to embedded SVG resources and hands them out as text, vector drawing or
 * cached raster. icon_resource comes first in each case: it registers the resources and replaces
 * an unknown path with the generic icon. The renderers and rasters are shared between threads
 * under g_mutex, while icon_svg opens its own file and needs no lock.
 */
#include "render/icons.h"

#include "core/topology/style.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <map>
#include <memory>
#include <mutex>

// Q_INIT_RESOURCE declares an external function, so it has to be used outside any namespace.
static void init_icon_resources() {
    Q_INIT_RESOURCE(icons);
}

namespace vantrel::render {

namespace {

std::mutex g_mutex;

void ensure_resources() {
    static std::once_flag once;
    std::call_once(once, init_icon_resources);
}

// One renderer per resource path; QSvgRenderer is not thread-safe, so callers hold g_mutex.
QSvgRenderer& renderer_locked(const QString& resource) {
    static std::map<QString, std::unique_ptr<QSvgRenderer>> cache;
    auto& slot = cache[resource];
    if (!slot) slot = std::make_unique<QSvgRenderer>(resource);
    return *slot;
}

} // namespace

QString icon_resource(const std::string& icon_path) {
    ensure_resources();
    static const QString kRoot = QString::fromUtf8(topology::kIconRoot);
    const QString path = QString::fromStdString(icon_path);
    // Only paths under the icon root without ".." are looked up; the rest get the generic icon.
    if (path.startsWith(kRoot) && !path.contains(QLatin1String(".."))) {
        const QString resource = QLatin1Char(':') + path;
        if (QFile::exists(resource)) return resource;
    }
    return QLatin1Char(':') + kRoot + QString::fromUtf8(topology::kGenericIcon);
}

QByteArray icon_svg(const std::string& icon_path) {
    QFile file(icon_resource(icon_path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void paint_icon(QPainter& painter, const std::string& icon_path, const QRectF& box) {
    const QString resource = icon_resource(icon_path);
    std::lock_guard lock(g_mutex);
    renderer_locked(resource).render(&painter, box);
}

QImage icon_image(const std::string& icon_path, int pixels) {
    const QString resource = icon_resource(icon_path);
    std::lock_guard lock(g_mutex);
    // Entries are never evicted, so memory grows with each new pair of icon and size.
    static QHash<QString, QImage> cache;
    const QString key = resource + QLatin1Char('@') + QString::number(pixels);
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is copied into the cache.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer_locked(resource).render(&p, QRectF(0, 0, pixels, pixels));
    }
    cache.insert(key, image);
    return image;
}

} // namespace vantrel::render

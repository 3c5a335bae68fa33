// The desktop's colour-scheme preference: the desktop portal's "color-scheme" setting
// (1 prefers dark, 2 prefers light) when a portal answers, else the platform palette.
#include "ui/shell/theme.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace vantrel::ui {

namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr int kPortalTimeoutMs = 300; // the start never waits long on a slow portal

// Portal values arrive wrapped in one or two variants depending on the method.
QVariant unwrap(QVariant v) {
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

bool palette_is_dark() {
    const QPalette p = QGuiApplication::palette();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

// Follows the platform palette, which the application never overrides (the theme sets
// palettes on its windows only), so platform changes stay visible here.
class PaletteSchemeSource : public SchemeSource {
public:
    PaletteSchemeSource() : dark_(palette_is_dark()) {
        if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    }
    bool prefers_dark() const override { return dark_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() &&
            (event->type() == QEvent::ApplicationPaletteChange ||
             event->type() == QEvent::ThemeChange)) {
            const bool dark = palette_is_dark();
            if (dark != dark_) {
                dark_ = dark;
                emit changed();
            }
        }
        return false;
    }

private:
    bool dark_;
};

class PortalSchemeSource : public SchemeSource {
    Q_OBJECT
public:
    // Returns null when no portal is there or it has no colour-scheme setting.
    static std::unique_ptr<PortalSchemeSource> create() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface()) return nullptr;
        if (!bus.interface()->isServiceRegistered(kService).value()) return nullptr;
        auto msg = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Read");
        msg << QString(kNamespace) << QString(kKey);
        const QDBusMessage reply = bus.call(msg, QDBus::Block, kPortalTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return nullptr;
        auto source = std::unique_ptr<PortalSchemeSource>(new PortalSchemeSource);
        source->value_ = unwrap(reply.arguments().first()).toUInt();
        bus.connect(kService, kPath, kInterface, "SettingChanged", source.get(),
                    SLOT(on_setting_changed(QString, QString, QDBusVariant)));
        return source;
    }

    bool prefers_dark() const override {
        if (value_ == 1) return true;
        if (value_ == 2) return false;
        return fallback_.prefers_dark(); // 0: no preference stated
    }

private slots:
    void on_setting_changed(const QString& ns, const QString& key, const QDBusVariant& value) {
        if (ns != kNamespace || key != kKey) return;
        const uint v = unwrap(value.variant()).toUInt();
        if (v == value_) return;
        value_ = v;
        emit changed();
    }

private:
    PortalSchemeSource() {
        connect(&fallback_, &SchemeSource::changed, this, [this] {
            if (value_ != 1 && value_ != 2) emit changed();
        });
    }

    uint value_ = 0;
    PaletteSchemeSource fallback_;
};

} // namespace

std::unique_ptr<SchemeSource> make_system_scheme_source() {
    if (auto portal = PortalSchemeSource::create()) return portal;
    return std::make_unique<PaletteSchemeSource>();
}

} // namespace vantrel::ui

#include "system_scheme.moc"

#include "host/secrets/keychain_secret_store.h"

#include "core/error.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace vantrel::host::secrets {

namespace {

// QtKeychain's jobs are asynchronous; the commands are synchronous, so wait for the job in
// a local event loop (a keychain prompt holds the caller until answered).
void run(QKeychain::Job& job, const std::string& service, const std::string& key) {
    if (service.empty() || key.empty()) {
        throw Error(std::string("Failed to access secure storage: ") +
                    (service.empty() ? "the service name is empty" : "the secret key is empty"));
    }
    if (!QCoreApplication::instance())
        throw Error("Failed to access secure storage: no application event loop");
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(QString::fromStdString(key));
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

// QtKeychain's jobs belong to the application's thread; a call from a worker thread runs
// there and the worker waits for it. The UI thread never waits for a worker, so this
// cannot deadlock.
template <class F> auto on_app_thread(F f) -> decltype(f()) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) throw Error("Failed to access secure storage: no application event loop");
    if (QThread::currentThread() == app->thread()) return f();
    std::exception_ptr failure;
    if constexpr (std::is_void_v<decltype(f())>) {
        QMetaObject::invokeMethod(
            app,
            [&] {
                try {
                    f();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure) std::rethrow_exception(failure);
    } else {
        std::optional<decltype(f())> result;
        QMetaObject::invokeMethod(
            app,
            [&] {
                try {
                    result.emplace(f());
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure) std::rethrow_exception(failure);
        return std::move(*result);
    }
}

std::string error_text(const QKeychain::Job& job) {
    const QString text = job.errorString();
    return text.isEmpty() ? std::string("keychain error ") + std::to_string(job.error())
                          : text.toStdString();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(std::string service) : service_(std::move(service)) {}

std::optional<std::string> KeychainSecretStore::get(const std::string& key) {
    return on_app_thread([&]() -> std::optional<std::string> {
        QKeychain::ReadPasswordJob job(QString::fromStdString(service_));
        run(job, service_, key);
        if (job.error() == QKeychain::EntryNotFound) return std::nullopt;
        if (job.error() != QKeychain::NoError)
            throw Error("Failed to read secret securely: " + error_text(job));
        return job.textData().toStdString();
    });
}

void KeychainSecretStore::set(const std::string& key, const std::string& value) {
    on_app_thread([&] {
        QKeychain::WritePasswordJob job(QString::fromStdString(service_));
        job.setTextData(QString::fromStdString(value));
        run(job, service_, key);
        if (job.error() != QKeychain::NoError)
            throw Error("Failed to store secret securely: " + error_text(job));
    });
}

void KeychainSecretStore::remove(const std::string& key) {
    on_app_thread([&] {
        QKeychain::DeletePasswordJob job(QString::fromStdString(service_));
        run(job, service_, key);
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            throw Error("Failed to delete secret securely: " + error_text(job));
    });
}

} // namespace vantrel::host::secrets

/*
 * Turns each get, set or remove into one QtKeychain job on the caller's stack, lets run() wait for
 * its end, then judges the outcome by job.error(). run() checks the inputs and starts the job, so
 * a write job needs its text set before that call. A missing entry is an ordinary outcome for get
 * and remove; other errors are thrown as Error.
 */
#include "host/secrets/keychain_secret_store.h"

#include "core/error.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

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
    // The jobs are stack objects whose error and data are read after the loop ends. QtKeychain's
    // default, where a finished job deletes itself, would break both.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(QString::fromStdString(key));
    QEventLoop loop;
    // Connected before start() so that the finish signal has a loop to stop; without it exec()
    // would not return.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

std::string error_text(const QKeychain::Job& job) {
    const QString text = job.errorString();
    // The numeric code stands in when the library gives no text, so the message still tells
    // failures apart.
    return text.isEmpty() ? std::string("keychain error ") + std::to_string(job.error())
                          : text.toStdString();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(std::string service) : service_(std::move(service)) {}

std::optional<std::string> KeychainSecretStore::get(const std::string& key) {
    QKeychain::ReadPasswordJob job(QString::fromStdString(service_));
    run(job, service_, key);
    if (job.error() == QKeychain::EntryNotFound) return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw Error("Failed to read secret securely: " + error_text(job));
    return job.textData().toStdString();
}

void KeychainSecretStore::set(const std::string& key, const std::string& value) {
    QKeychain::WritePasswordJob job(QString::fromStdString(service_));
    job.setTextData(QString::fromStdString(value));
    run(job, service_, key);
    if (job.error() != QKeychain::NoError)
        throw Error("Failed to store secret securely: " + error_text(job));
}

void KeychainSecretStore::remove(const std::string& key) {
    QKeychain::DeletePasswordJob job(QString::fromStdString(service_));
    run(job, service_, key);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw Error("Failed to delete secret securely: " + error_text(job));
}

} // namespace vantrel::host::secrets

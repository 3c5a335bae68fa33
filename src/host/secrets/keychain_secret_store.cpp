#include "host/secrets/keychain_secret_store.h"

#include "core/error.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <exception>
#include <future>
#include <optional>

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

// The thread's own event loop runs the keychain's asynchronous jobs; the object that
// receives the calls is made and destroyed on that thread.
struct KeychainSecretStore::Thread : QThread {
    std::promise<QObject*> made;
    std::shared_future<QObject*> agent = made.get_future().share();
    void run() override {
        QObject receiver;
        made.set_value(&receiver);
        exec();
    }
};

KeychainSecretStore::KeychainSecretStore(std::string service) : service_(std::move(service)) {}

namespace {

// The keychain's backend keeps state of the thread it first ran on and cannot move to
// another one: one thread for the whole process, started by the first call (a command
// line that never reads a secret starts none) and living as long as the process.
KeychainSecretStore::Thread* keychain_thread() {
    static KeychainSecretStore::Thread* const shared = [] {
        auto* t = new KeychainSecretStore::Thread;
        t->start();
        return t;
    }();
    return shared;
}

} // namespace

KeychainSecretStore::~KeychainSecretStore() = default;

void KeychainSecretStore::on_keychain_thread(const std::function<void()>& call) {
    if (!QCoreApplication::instance())
        throw Error("Failed to access secure storage: no application event loop");
    Thread* thread = keychain_thread();
    if (QThread::currentThread() == thread) return call();
    QObject* agent = thread->agent.get(); // made as the thread starts
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        agent,
        [&] {
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
}

std::optional<std::string> KeychainSecretStore::get(const std::string& key) {
    std::optional<std::string> out;
    on_keychain_thread([&] {
        QKeychain::ReadPasswordJob job(QString::fromStdString(service_));
        run(job, service_, key);
        if (job.error() == QKeychain::EntryNotFound) return;
        if (job.error() != QKeychain::NoError)
            throw Error("Failed to read secret securely: " + error_text(job));
        out = job.textData().toStdString();
    });
    return out;
}

void KeychainSecretStore::set(const std::string& key, const std::string& value) {
    on_keychain_thread([&] {
        QKeychain::WritePasswordJob job(QString::fromStdString(service_));
        job.setTextData(QString::fromStdString(value));
        run(job, service_, key);
        if (job.error() != QKeychain::NoError)
            throw Error("Failed to store secret securely: " + error_text(job));
    });
}

void KeychainSecretStore::remove(const std::string& key) {
    on_keychain_thread([&] {
        QKeychain::DeletePasswordJob job(QString::fromStdString(service_));
        run(job, service_, key);
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            throw Error("Failed to delete secret securely: " + error_text(job));
    });
}

} // namespace vantrel::host::secrets

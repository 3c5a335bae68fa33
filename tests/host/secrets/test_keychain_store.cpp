// The keychain store against a real Secret Service (run_with_secret_service.sh starts one):
// store, read back from a second process, delete. Without a Secret Service it fails.
#include "core/build_config.h"
#include "core/error.h"
#include "host/secrets/keychain_secret_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <future>
#include <iostream>

using namespace vantrel::host::secrets;

namespace {

std::string random_text(const char* prefix) {
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return std::string(prefix) + hex;
}

// What a second process reads for the key: its value, or "(none)".
std::string read_in_other_process(const std::string& key) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {"--read-secret", QString::fromStdString(key)});
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return "(child failed: " + child.readAllStandardError().toStdString() + ")";
    return child.readAllStandardOutput().toStdString();
}

TEST(KeychainSecretStore, StoresReadsAcrossProcessesAndDeletes) {
    KeychainSecretStore store(vantrel::build::kAppIdentifier);
    const std::string key = random_text("profile:test-") + ":client_secret";
    const std::string value = random_text("secret-value-ü-");

    EXPECT_EQ(store.get(key), std::nullopt);
    store.set(key, value);
    EXPECT_EQ(store.get(key), value);
    EXPECT_EQ(read_in_other_process(key), value);

    store.set(key, value + "-replaced");
    EXPECT_EQ(read_in_other_process(key), value + "-replaced");

    store.remove(key);
    EXPECT_EQ(store.get(key), std::nullopt);
    EXPECT_EQ(read_in_other_process(key), "(none)");
    EXPECT_NO_THROW(store.remove(key)); // deleting what is not there succeeds
}

// Discovery reads profile secrets from worker threads; the keychain must answer there too.
// The program's UI thread keeps its event loop running, as this test does.
TEST(KeychainSecretStore, AnswersOnAWorkerThread) {
    KeychainSecretStore store(vantrel::build::kAppIdentifier);
    const std::string key = random_text("worker-");
    store.set(key, "from-the-ui-thread");
    std::optional<std::string> read;
    std::string failure;
    QThread* thread = QThread::create([&] {
        try {
            KeychainSecretStore worker_store(vantrel::build::kAppIdentifier);
            read = worker_store.get(key);
            worker_store.remove(key);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    thread->start();
    QElapsedTimer clock;
    clock.start();
    while (!thread->isFinished() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(thread->wait(1000));
    delete thread;
    EXPECT_EQ(failure, "");
    EXPECT_EQ(read, "from-the-ui-thread");
    EXPECT_EQ(store.get(key), std::nullopt);
}

// Quitting waits for workers on the UI thread; a worker reading the keychain meanwhile must
// not need that thread's event loop, or the two would wait for each other for ever.
TEST(KeychainSecretStore, AWorkerIsAnsweredWhileTheUiThreadWaitsForIt) {
    KeychainSecretStore store(vantrel::build::kAppIdentifier);
    const std::string key = random_text("blocked-ui-");
    store.set(key, "read-while-the-ui-waits");
    auto read = std::async(std::launch::async, [&] { return store.get(key); });
    // No event is processed on this thread while it waits.
    ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(read.get(), "read-while-the-ui-waits");
    store.remove(key);
}

TEST(KeychainSecretStore, AnEmptyKeyIsRefusedWithTheAccessText) {
    KeychainSecretStore store(vantrel::build::kAppIdentifier);
    try {
        store.get("");
        FAIL() << "an empty key was accepted";
    } catch (const vantrel::Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Failed to access secure storage: the secret key is empty");
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (sodium_init() < 0) return 2;
    if (argc == 3 && std::string(argv[1]) == "--read-secret") {
        try {
            auto v = KeychainSecretStore(vantrel::build::kAppIdentifier).get(argv[2]);
            std::cout << (v ? *v : "(none)");
            return 0;
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

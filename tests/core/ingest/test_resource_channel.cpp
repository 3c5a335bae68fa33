// The channel between the parsing thread and the connection's thread hands its read batches
// back to be refilled: what the reader sees must be exactly the rows pushed, in order,
// with nothing left over from the rows a batch held before.
#include "core/ingest/resource_channel.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantrel::ingest {
namespace {

store::NewResource row(int i) {
    store::NewResource r;
    r.name = "r" + std::to_string(i);
    r.type = "disk";
    // Rows of the first batches carry texts the later ones lack.
    if (i < 600) {
        r.tags = R"({"old":")" + std::to_string(i) + R"("})";
        r.raw_data = std::string(200, 'x');
    }
    return r;
}

TEST(ResourceChannel, RefilledBatchesCarryOnlyTheNewRows) {
    for (const int total : {0, 1, 255, 256, 257, 3001}) {
        ResourceChannel channel;
        std::thread writer([&] {
            channel.expect(static_cast<std::size_t>(total));
            for (int i = 0; i < total; ++i)
                channel.push(row(i));
            channel.close();
        });
        int read = 0;
        while (const store::NewResource* r = channel.next()) {
            const store::NewResource want = row(read);
            ASSERT_EQ(r->name, want.name) << total;
            ASSERT_EQ(r->tags, want.tags) << r->name;
            ASSERT_EQ(r->raw_data, want.raw_data) << r->name;
            ++read;
        }
        writer.join();
        EXPECT_EQ(read, total);
        EXPECT_EQ(channel.expected(), static_cast<std::size_t>(total));
    }
}

// A reader that stops early lets the writer finish without waiting for it.
TEST(ResourceChannel, AbandonedReaderDoesNotHoldTheWriter) {
    ResourceChannel channel;
    std::thread writer([&] {
        for (int i = 0; i < 5000; ++i)
            channel.push(row(i));
        channel.close();
    });
    for (int i = 0; i < 300; ++i)
        ASSERT_NE(channel.next(), nullptr);
    channel.abandon();
    writer.join();
}

} // namespace
} // namespace vantrel::ingest

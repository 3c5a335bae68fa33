// Peak memory of reading hostile inventory files. This program counts every C++ allocation
// it makes; an allocation that would pass the bound a user's machine must hold (64 MB plus
// twenty times the file's size) fails at once, so a regression fails quickly instead of
// taking the shared machine's memory. The C libraries' own buffers are not counted here;
// the peak resident size of the command-line import is measured in bench/.
#include "core/error.h"
#include "core/ingest/file_import.h"
#include "core/ingest/pipeline.h"
#include "core/ingest/xlsx_reader.h"
#include "fixtures/xlsx_package.h"

#include <gtest/gtest.h>

#include <iostream>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHeader = alignof(std::max_align_t);
std::atomic<std::size_t> g_live{0}, g_peak{0};
std::atomic<std::size_t> g_cap{SIZE_MAX};

void* counted_alloc(std::size_t n) {
    const std::size_t now = g_live.fetch_add(n) + n;
    if (now > g_cap.load()) {
        g_live.fetch_sub(n);
        throw std::bad_alloc();
    }
    std::size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    auto* block = static_cast<char*>(std::malloc(n + kHeader));
    if (!block) {
        g_live.fetch_sub(n);
        throw std::bad_alloc();
    }
    *reinterpret_cast<std::size_t*>(block) = n;
    return block + kHeader;
}

void counted_free(void* p) noexcept {
    if (!p) return;
    char* block = static_cast<char*>(p) - kHeader;
    g_live.fetch_sub(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace

void* operator new(std::size_t n) {
    return counted_alloc(n);
}
void* operator new[](std::size_t n) {
    return counted_alloc(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return counted_alloc(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    counted_free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    counted_free(p);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_free(p);
}

using namespace vantrel;
using namespace vantrel::ingest;
using vantrel::testing::sheet_of_rows;
using vantrel::testing::xlsx_package;

namespace {

// The heap a call needs above what was live when it started; the call may not pass `bound`.
struct Peak {
    std::size_t bytes = 0;
    std::string error; // the Error's text, empty when the call succeeded
};

template <typename F> Peak measure(std::size_t bound, F&& f) {
    const std::size_t base = g_live.load();
    g_peak.store(base);
    g_cap.store(base + bound);
    Peak out;
    try {
        f();
    } catch (const Error& e) {
        out.error = e.what();
    } catch (const std::bad_alloc&) {
        out.error = "(over the memory bound)";
    }
    g_cap.store(SIZE_MAX);
    out.bytes = g_peak.load() - base;
    return out;
}

std::size_t bound_for(std::size_t file_bytes) {
    return 64u * 1024 * 1024 + 20 * file_bytes;
}

TEST(IngestMemory, HostileWorkbooksAndJsonStopEarlyWithinTheBound) {
    struct Case {
        const char* what;
        std::string file_name;
        std::string bytes;
        const char* error; // how the refusal begins; the figure follows from the file's size
    };
    std::vector<Case> cases;
    {
        // One 32 MB shared string shown by 2,000 cells: 64 GB if each cell copied it.
        std::string sst =
            "<sst><si><t>Name</t></si><si><t>" + std::string(32u << 20, 'a') + "</t></si></sst>";
        std::string sheet =
            sheet_of_rows(R"(<c t="s"><v>0</v></c>)", R"(<c t="s"><v>1</v></c>)", 2000);
        cases.push_back({"one huge shared string", "a.xlsx", xlsx_package(sst, sheet),
                         "Excel file could not be read: the workbook expands to more than 8 MB "
                         "of cell data."});
    }
    {
        // Millions of tiny cells from a file of a hundred kilobytes or so.
        std::string sheet = sheet_of_rows(
            "<c><v>1</v></c>", std::string("<c><v>1</v></c>") + "<c><v>2</v></c><c><v>3</v></c>",
            800'000);
        cases.push_back({"tiny cells", "b.xlsx", xlsx_package("<sst/>", sheet),
                         "Excel file could not be read: the workbook expands to more than "});
    }
    {
        std::string json = "[";
        json.reserve(10u << 20);
        while (json.size() < (10u << 20) - 3)
            json += "{},";
        json += "{}]";
        cases.push_back({"10 MB of empty objects", "c.json", std::move(json),
                         "This JSON file needs more than 11"});
    }
    for (const Case& c : cases) {
        const Peak peak = measure(bound_for(c.bytes.size()),
                                  [&] { parse_inventory_file(c.file_name, c.bytes, {}); });
        EXPECT_EQ(peak.error.rfind(c.error, 0), 0u) << c.what << ": " << peak.error;
        EXPECT_LT(peak.bytes, bound_for(c.bytes.size())) << c.what;
        std::cout << c.what << ": " << c.bytes.size() / 1024 << " KB file, heap peak "
                  << (peak.bytes >> 20) << " MB\n";
    }
}

TEST(IngestMemory, CellsShowingOneSharedStringShareItsBytes) {
    const std::string sst = "<sst><si><t>Name</t></si><si><t>Type</t></si><si><t>" +
                            std::string(1000, 'v') + "</t></si><si><t>vm</t></si></sst>";
    const std::string sheet =
        sheet_of_rows(R"(<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)",
                      R"(<c t="s"><v>2</v></c><c t="s"><v>3</v></c>)", 5000);
    const std::string bytes = xlsx_package(sst, sheet);
    RowSet set;
    // 5,000 copies of the long name alone would be 5 MB.
    const Peak peak = measure(4u << 20, [&] { set = read_xlsx(bytes); });
    EXPECT_EQ(peak.error, "");
    ASSERT_EQ(set.rows.size(), 5000u);
    EXPECT_EQ(set.rows[0].cells[0].text, std::string(1000, 'v'));
    EXPECT_EQ(set.rows[4999].cells[0].text.data(), set.rows[0].cells[0].text.data());
    EXPECT_EQ(set.rows[4999].cells[1].text, "vm");
}

// What the import does on its parsing thread: each resource becomes its stored row and is
// handed on, so only the text and the duplicate table may grow with the file.
class DroppingSink final : public ResourceSink {
public:
    void expect(std::size_t at_most) override { expected = at_most; }
    void take(ParsedResource&& r) override {
        const auto row = to_new_resource(std::move(r), "p");
        ++taken;
        last_name = row.name;
    }
    std::size_t expected = 0, taken = 0;
    std::string last_name;
};

TEST(IngestMemory, StreamingACsvHoldsNoCopyOfTheFileOrItsRows) {
    std::string csv = "name,type,id,notes\n";
    const std::string notes(300, 'n');
    for (int i = 0; i < 12'000; ++i)
        csv += "vm-" + std::to_string(i) + ",Virtual machine,/x/" + std::to_string(i) + "," +
               notes + "\n";
    DroppingSink sink;
    StreamSummary summary;
    // A copy of the decoded text, or of every row, would pass half the file's size.
    const Peak peak = measure(
        csv.size() / 2, [&] { summary = stream_inventory_file("inventory.csv", csv, {}, sink); });
    EXPECT_EQ(peak.error, "");
    EXPECT_EQ(summary.resources, 12'000u);
    EXPECT_EQ(sink.taken, 12'000u);
    EXPECT_GE(sink.expected, 12'000u);
    EXPECT_EQ(sink.last_name, "vm-11999");
    std::cout << "streamed " << csv.size() / 1024 << " KB CSV, heap peak " << (peak.bytes >> 10)
              << " KB\n";
}

} // namespace

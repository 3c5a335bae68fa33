// Numbers read and written the same under the user's locale as under C: the desktop
// program runs with the user's locale, where "0.5" is not a number to strtod and printf
// writes "1,5".
#include "core/discovery/scan.h"
#include "core/text/numbers.h"
#include "fixtures/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vantrel::text {
namespace {

// A German locale built for the test from the system's locale sources, so that no
// installed locale is needed.
class GermanLocale {
public:
    GermanLocale() {
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        made_ = std::system(command.c_str()) == 0;
        ::setenv("LOCPATH", dir_.path().c_str(), 1);
    }
    ~GermanLocale() {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
    bool use() { return made_ && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }

private:
    testing::TempDir dir_;
    bool made_ = false;
};

std::vector<std::string> readings() {
    std::vector<std::string> out;
    for (const char* t : {"0.5", "-1.25e3", "+2", "1,5", "", "0x10", "1e999", " 1", "1e-999"}) {
        const auto d = parse_number(t);
        out.push_back(d ? general(*d) : "-");
    }
    out.push_back(fixed(1.5, 1));
    out.push_back(fixed(2.0, 0));
    out.push_back(general(0.7, 6));
    out.push_back(general(1.5, 2));
    discovery::ScanResult r;
    r.scanMode = "deep";
    r.totalImported = 3;
    r.totalInspected = 2;
    r.durationMs = 1500;
    out.push_back(discovery::scan_summary(r));
    return out;
}

TEST(Numbers, ReadAndWrittenAlikeUnderAGermanLocaleAndUnderC) {
    // A comma, nothing, hex, an overflow and a leading space are not numbers; an underflow
    // reads as zero, as the C readers have it.
    const std::vector<std::string> expected = {
        "0.5", "-1250", "2",   "-",   "-",
        "-",   "-",     "-",   "0", //
        "1.5", "2",     "0.7", "1.5", "Discovered 3 resources, inspected 2 in 1.5s"};
    EXPECT_EQ(readings(), expected);
    GermanLocale german;
    ASSERT_TRUE(german.use()) << "localedef could not build de_DE.UTF-8 (package locales)";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ","); // the locale took effect
    EXPECT_EQ(readings(), expected);
}

} // namespace
} // namespace vantrel::text

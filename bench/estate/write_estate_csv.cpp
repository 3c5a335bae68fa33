// Writes the benchmark estate as CSV, for measuring the command line and other parsers
// on the very file the benchmarks import: write_estate_csv RESOURCES [SEED] > file.csv
#include "estate/estate_generator.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: write_estate_csv RESOURCES [SEED]\n";
        return 1;
    }
    const auto resources = std::strtoull(argv[1], nullptr, 10);
    const auto seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    std::cout << vantrel::bench::estate_csv(vantrel::bench::generate_estate(resources, seed));
    return std::cout ? 0 : 1;
}

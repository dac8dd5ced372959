// morvelo-gtp: the computer player as a Go Text Protocol engine on standard input and output.

#include <cstdint>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "gtp_engine.h"

namespace {

void printUsage(std::ostream& out) {
    out << "usage: morvelo-gtp [--level N] [--seed N]\n"
           "  --level N  strength level 1 (20 kyu) to 9 (3 dan); default 5\n"
           "  --seed N   fixed random seed, for reproducible games\n";
}

template <typename T>
std::optional<T> parseNumber(const char* text) {
    try {
        size_t used = 0;
        const unsigned long long value = std::stoull(text, &used);
        if (text[used] != '\0' || text[0] == '-') return std::nullopt;
        return static_cast<T>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int level = 5;
    std::optional<std::uint64_t> seed;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0) {
            printUsage(std::cout);
            return 0;
        } else if (std::strcmp(argv[i], "--level") == 0 && hasValue) {
            const auto value = parseNumber<int>(argv[++i]);
            if (!value || *value < 1 || *value > 9) {
                std::cerr << "morvelo-gtp: --level must be 1 to 9\n";
                return 2;
            }
            level = *value;
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            seed = parseNumber<std::uint64_t>(argv[++i]);
            if (!seed) {
                std::cerr << "morvelo-gtp: --seed must be a whole number\n";
                return 2;
            }
        } else {
            printUsage(std::cerr);
            return 2;
        }
    }

    kestrin::GtpEngine engine(level, seed);
    std::string line;
    while (!engine.quitRequested() && std::getline(std::cin, line)) {
        const std::string response = engine.handleLine(line);
        if (!response.empty()) std::cout << response << std::flush;
    }
    return 0;
}

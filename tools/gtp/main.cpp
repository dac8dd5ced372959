// morvelo-gtp: the computer player as a Go Text Protocol engine on standard input and output.

#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "gtp_engine.h"

namespace {

// The caller picks the stream: a requested --help goes to standard output with exit code 0, a bad
// command line to standard error with exit code 2.
void printUsage(std::ostream& out) {
    out << "usage: morvelo-gtp [--level N | --engine strong [--move-time S] [--threads N]] [--seed N]\n"
           "  --level N          strength level 1 (20 kyu) to 9 (3 dan); default 5\n"
           "  --engine strong    the strong Monte-Carlo engine instead of the levels\n"
           "  --move-time S      its thinking time per move in seconds until the controller\n"
           "                     sends time_settings; default 1\n"
           "  --threads N        its search threads, 1 to 64; default 2\n"
           "  --verbose          a summary of each of its searches on standard error\n"
           "  --seed N           fixed random seed, for reproducible games\n";
}

// Accepts text only if the number runs to its end: "12" gives 12, while "5x" stops with used at 1,
// finds 'x' there and gives nullopt. Range checks are left to the caller.
template <typename T>
std::optional<T> parseNumber(const char* text) {
    try {
        size_t used = 0;
        const unsigned long long value = std::stoull(text, &used);
        // std::stoull takes a leading minus and wraps the result, so "-1" would otherwise come
        // back as a huge positive number.
        if (text[used] != '\0' || text[0] == '-') return std::nullopt;
        return static_cast<T>(value);
    } catch (const std::exception&) {
        // std::stoull throws both when there are no digits, as for an empty argument, and when the
        // value overflows.
        return std::nullopt;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int level = 5;
    std::optional<std::uint64_t> seed;
    bool useStrong = false;
    kestrin::StrongGtpSettings strongSettings;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but comes last matches no branch below, so it ends in the
        // usage text and exit code 2.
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
        } else if (std::strcmp(argv[i], "--engine") == 0 && hasValue) {
            if (std::strcmp(argv[++i], "strong") != 0) {
                std::cerr << "morvelo-gtp: --engine must be strong\n";
                return 2;
            }
            useStrong = true;
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            // Standard output carries the protocol replies, so the search summaries must stay off
            // it.
            strongSettings.searchLog = &std::cerr;
        } else if (std::strcmp(argv[i], "--move-time") == 0 && hasValue) {
            char* end = nullptr;
            const double seconds = std::strtod(argv[++i], &end);
            // An empty argument parses as 0 and fails the lower bound. The negated range test also
            // rejects NaN, which would slip past separate "too small" and "too large" comparisons.
            if (*end != '\0' || !(seconds > 0 && seconds <= 3600)) {
                std::cerr << "morvelo-gtp: --move-time must be a number of seconds, above 0\n";
                return 2;
            }
            // Fractions of a millisecond are cut off: 1.5 becomes 1500 ms, 0.0025 becomes 2 ms.
            strongSettings.moveTime = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
        } else if (std::strcmp(argv[i], "--threads") == 0 && hasValue) {
            const auto value = parseNumber<int>(argv[++i]);
            if (!value || *value < 1 || *value > 64) {
                std::cerr << "morvelo-gtp: --threads must be 1 to 64\n";
                return 2;
            }
            strongSettings.threads = *value;
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            seed = parseNumber<std::uint64_t>(argv[++i]);
            // Tests whether parsing succeeded, not the value, so --seed 0 is a valid fixed seed.
            if (!seed) {
                std::cerr << "morvelo-gtp: --seed must be a whole number\n";
                return 2;
            }
        } else {
            printUsage(std::cerr);
            return 2;
        }
    }

    // The strong settings are passed on only with --engine strong, wherever it stands among the
    // options; without it, --move-time, --threads and --verbose are checked but dropped.
    kestrin::GtpEngine engine(level, seed,
                              useStrong ? std::optional(strongSettings) : std::nullopt);
    std::string line;
    // The quit test comes first, so after a quit the loop ends without blocking on another read.
    // End of input ends it too.
    while (!engine.quitRequested() && std::getline(std::cin, line)) {
        const std::string response = engine.handleLine(line);
        // The flush matters because a controller on a pipe waits for the reply before it sends its
        // next command.
        if (!response.empty()) std::cout << response << std::flush;
    }
    return 0;
}

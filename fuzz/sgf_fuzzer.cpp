// Arbitrary bytes through the SGF parser, the tree copy and the game loader; any broken
// invariant aborts, so that libFuzzer keeps the input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/sgf_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string violation = kestrin::testing::sgfInvariantViolation(text);
    if (!violation.empty()) {
        std::fprintf(stderr, "SGF invariant broken: %s\n", violation.c_str());
        std::abort();
    }
    return 0;
}

// SGF reading: parser throughput on a large file with many variations, and the loader's
// replay of a long main line.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/sgf_game_loader.h"
#include "core/sgf_parser.h"

namespace kestrin {
namespace {

class ReviewFileGenerator {
public:
    // A review file as teachers write them, `games` times over as variations of the root:
    // a 250-move main line with a comment and labels on every tenth move, and after every
    // fifth move a 6-move variation that branches into two 6-move lines; a quarter of the
    // variation moves carry a comment.
    std::string generate(int games) {
        std::string out = "(;GM[1]FF[4]CA[UTF-8]AP[Bench]SZ[19]KM[6.5]PB[Siyah]PW[Beyaz]";
        for (int game = 0; game < games; ++game) {
            out += "(";
            std::vector<std::string> variations;
            for (int segment = 0; segment < 50; ++segment) {
                for (int move = segment * 5; move < segment * 5 + 5; ++move) {
                    appendMove(out, move);
                    if (move % 10 == 0) {
                        out += "C[Hamle " + std::to_string(move) + ": açılış planı]LB[dd:A][pp:B]";
                    }
                }
                if (segment == 49) break;
                out += "(";  // the main line continues in the first nested tree
                variations.push_back(variation(segment * 5 + 5));
            }
            // Close each continuation, then give its parent the variation as a sibling.
            for (auto v = variations.rbegin(); v != variations.rend(); ++v) out += ")" + *v;
            out += ")";
        }
        return out + ")";
    }

private:
    void appendMove(std::string& out, int moveNumber) {
        out += moveNumber % 2 == 0 ? ";B[" : ";W[";
        out += static_cast<char>('a' + _random() % 19);
        out += static_cast<char>('a' + _random() % 19);
        out += "]";
    }

    void appendLine(std::string& out, int firstMove) {
        for (int move = firstMove; move < firstMove + 6; ++move) {
            appendMove(out, move);
            if (move % 4 == 3) out += "C[Daha iyi: \\] ile gösterilen nokta, çünkü köşe zayıf.]";
        }
    }

    std::string variation(int firstMove) {
        std::string out = "(";
        appendLine(out, firstMove);
        out += "(";
        appendLine(out, firstMove + 6);
        out += ")(";
        appendLine(out, firstMove + 6);
        return out + "))";
    }

    std::mt19937 _random{2024};
};

void BM_SgfParse_LargeMultiVariationFile(benchmark::State& state) {
    const std::string text = ReviewFileGenerator().generate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SgfNode root = SgfParser::parse(text);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_SgfParse_LargeMultiVariationFile)->Arg(160)->Unit(benchmark::kMillisecond);

void BM_SgfLoadMainLine_250Moves(benchmark::State& state) {
    const SgfNode root = SgfParser::parse(ReviewFileGenerator().generate(1));
    for (auto _ : state) {
        GoGame game = SgfGameLoader::loadMainLine(root.children.front());
        benchmark::DoNotOptimize(game);
    }
}
BENCHMARK(BM_SgfLoadMainLine_250Moves)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrin

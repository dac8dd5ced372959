#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/stone.h"

namespace kestrin {

enum class TsumegoCategory { capture, lifeAndDeath, ladder };
enum class TsumegoDifficulty { beginner, easy, medium };

// "Yakalama", "Yaşam-Ölüm", "Merdiven".
std::string_view tsumegoCategoryLabel(TsumegoCategory category);
// "Başlangıç", "Kolay", "Orta".
std::string_view tsumegoDifficultyLabel(TsumegoDifficulty difficulty);

// One move of an answer tree. Moves alternate colours down the tree, Black first.
struct TsumegoSolutionNode {
    std::optional<int> x;  // both none only at the root, which is no move
    std::optional<int> y;
    bool isCorrect = false;  // at a leaf: solved (yes) or failed (no)
    std::optional<std::string> comment;
    std::vector<TsumegoSolutionNode> children;
    bool isAutoReply = false;  // the opponent's reply, which the session plays by itself

    // The first child played at (x, y), or nullptr.
    const TsumegoSolutionNode* childFor(int x, int y) const;
    bool isLeaf() const { return children.empty(); }
};

// A small position with Black to play and its tree of accepted answers.
struct TsumegoProblem {
    std::string id;
    std::string title;
    std::string description;
    int boardSize = 0;
    StoneColor toPlay = StoneColor::black;
    std::vector<Point> blackStones;
    std::vector<Point> whiteStones;
    TsumegoDifficulty difficulty = TsumegoDifficulty::beginner;
    TsumegoCategory category = TsumegoCategory::capture;
    TsumegoSolutionNode root;
};

}  // namespace kestrin

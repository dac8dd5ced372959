/*
 * Supplies the Turkish display text for the puzzle enums and finds the answer tree node that a
 * played point leads to.
 */
#include "tsumego_problem.h"

namespace kestrin {

std::string_view tsumegoCategoryLabel(TsumegoCategory category) {
    switch (category) {
    case TsumegoCategory::capture: return "Yakalama";
    case TsumegoCategory::lifeAndDeath: return "Yaşam-Ölüm";
    case TsumegoCategory::ladder: return "Merdiven";
    }
    return {};
}

std::string_view tsumegoDifficultyLabel(TsumegoDifficulty difficulty) {
    switch (difficulty) {
    case TsumegoDifficulty::beginner: return "Başlangıç";
    case TsumegoDifficulty::easy: return "Kolay";
    case TsumegoDifficulty::medium: return "Orta";
    }
    return {};
}

const TsumegoSolutionNode* TsumegoSolutionNode::childFor(int px, int py) const {
    for (const TsumegoSolutionNode& child : children) {
        // An empty optional never equals an int, so a child without coordinates cannot match. The
        // pointer refers into children itself, not to a copy.
        if (child.x == px && child.y == py) return &child;
    }
    return nullptr;
}

}  // namespace kestrin

/*
 * Holds three hand-written puzzles as literals and hands out one shared collection of them. Each
 * entry fills TsumegoProblem in declaration order and gets its tree from singleAnswer, so one
 * right move ends each puzzle here.
 */
#include "tsumego_repository.h"

namespace kestrin {
namespace {

// A root with one correct answer and nothing after it.
TsumegoSolutionNode singleAnswer(int x, int y, std::string comment) {
    TsumegoSolutionNode answer;
    answer.x = x;
    answer.y = y;
    // The answer has no children, so this flag sits on a leaf and is what makes the session report
    // the puzzle as solved.
    answer.isCorrect = true;
    answer.comment = std::move(comment);
    TsumegoSolutionNode root;
    root.children.push_back(std::move(answer));
    return root;
}

std::vector<TsumegoProblem> builtInProblems() {
    std::vector<TsumegoProblem> problems;
    // White at (2, 2) has black on three sides, so (2, 3) is its last liberty.
    problems.push_back({
        "capture-1",
        "İlk Yakalama",
        "Sıra sizde (Siyah). Beyaz taşı bir hamlede yakalayın.",
        5,
        StoneColor::black,
        {{1, 2}, {3, 2}, {2, 1}},
        {{2, 2}},
        TsumegoDifficulty::beginner,
        TsumegoCategory::capture,
        singleAnswer(2, 3, "Doğru! Beyaz taşın son nefesini kapattınız, taş yakalandı."),
    });
    // Playing (2, 3) connects to (2, 2), and the pair then has liberties at (1, 3), (3, 3) and (2,
    // 4).
    problems.push_back({
        "escape-1",
        "Ataritten Kaç",
        "Sıra sizde (Siyah). Taşınız ataride (tek nefeste). Onu kurtaracak tek hamleyi bulun.",
        5,
        StoneColor::black,
        {{2, 2}},
        {{1, 2}, {3, 2}, {2, 1}},
        TsumegoDifficulty::beginner,
        TsumegoCategory::capture,
        singleAnswer(2, 3, "Doğru! Taşınızı uzatarak 3 nefese çıkardınız, artık güvende."),
    });
    // White's wall on the 4 by 4 board leaves (0, 0), (1, 0) and (2, 0) empty, and the answer
    // takes the middle one.
    problems.push_back({
        "corner-straight-three",
        "Köşe Yaşam-Ölüm: Düz Üç",
        "Sıra sizde (Siyah). Beyaz grubun köşedeki göz boşluğu üç taşlık düz bir sırada. "
        "Doğru noktaya oynayarak grubu öldürün (iki göz yapmasını engelleyin).",
        4,
        StoneColor::black,
        {{0, 2}, {1, 2}, {2, 2}, {3, 2}},
        {{0, 1}, {1, 1}, {2, 1}, {3, 0}, {3, 1}},
        TsumegoDifficulty::medium,
        TsumegoCategory::lifeAndDeath,
        singleAnswer(1, 0,
                     "Doğru! Bu, üç boşluklu göz alanının hayati noktasıdır (vital point). "
                     "Beyaz artık iki ayrı göz yapamaz; grup ölüdür."),
    });
    return problems;
}

}  // namespace

const std::vector<TsumegoProblem>& TsumegoRepository::problems() {
    static const std::vector<TsumegoProblem> collection = builtInProblems();
    return collection;
}

}  // namespace kestrin

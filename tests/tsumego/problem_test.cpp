/*
 * Compares the built-in problems with a handwritten table of expected values, and checks the
 * Turkish labels and the lookup of a move in an answer tree. The repository and the table are
 * walked by the same index, so the order of the problems is part of what is tested. Later tests
 * rely on that order when they take a problem by position instead of by id. Where a board is
 * needed, a TsumegoSession sets up the stones and no move is played on it.
 */
#include <gtest/gtest.h>

#include "core/go_rules.h"
#include "support/board_diagram.h"
#include "tsumego/tsumego_repository.h"
#include "tsumego/tsumego_session.h"

namespace kestrin {
namespace {

using testing::diagramOf;

TEST(TsumegoLabels, CategoriesAndDifficultiesHaveTheirTurkishLabels) {
    EXPECT_EQ(tsumegoCategoryLabel(TsumegoCategory::capture), "Yakalama");
    EXPECT_EQ(tsumegoCategoryLabel(TsumegoCategory::lifeAndDeath), "Yaşam-Ölüm");
    EXPECT_EQ(tsumegoCategoryLabel(TsumegoCategory::ladder), "Merdiven");
    EXPECT_EQ(tsumegoDifficultyLabel(TsumegoDifficulty::beginner), "Başlangıç");
    EXPECT_EQ(tsumegoDifficultyLabel(TsumegoDifficulty::easy), "Kolay");
    EXPECT_EQ(tsumegoDifficultyLabel(TsumegoDifficulty::medium), "Orta");
}

// Expected values for one problem. Points are zero-based with y counted from the top row, so on
// the 4×4 corner problem {3, 0} is the top right corner. `answer` and `comment` belong to the
// single child of the root.
struct BuiltInCase {
    const char* id;
    const char* title;
    int boardSize;
    TsumegoCategory category;
    TsumegoDifficulty difficulty;
    std::vector<Point> black;
    std::vector<Point> white;
    Point answer;
    const char* comment;
};

const std::vector<BuiltInCase>& builtInCases() {
    // In capture-1 White's stone at (2, 2) has Black to its left, right and above, which leaves
    // (2, 3) as its last liberty. In escape-1 Black extends from (2, 2) to (2, 3) and gains the
    // liberties (1, 3), (3, 3) and (2, 4), the 3 named in the comment. In the corner problem the
    // eye space is (0, 0) to (2, 0), and the answer is its middle point.
    static const std::vector<BuiltInCase> cases = {
        {"capture-1", "İlk Yakalama", 5, TsumegoCategory::capture, TsumegoDifficulty::beginner,
         {{1, 2}, {3, 2}, {2, 1}}, {{2, 2}}, {2, 3},
         "Doğru! Beyaz taşın son nefesini kapattınız, taş yakalandı."},
        {"escape-1", "Ataritten Kaç", 5, TsumegoCategory::capture, TsumegoDifficulty::beginner,
         {{2, 2}}, {{1, 2}, {3, 2}, {2, 1}}, {2, 3},
         "Doğru! Taşınızı uzatarak 3 nefese çıkardınız, artık güvende."},
        {"corner-straight-three", "Köşe Yaşam-Ölüm: Düz Üç", 4, TsumegoCategory::lifeAndDeath,
         TsumegoDifficulty::medium, {{0, 2}, {1, 2}, {2, 2}, {3, 2}},
         {{0, 1}, {1, 1}, {2, 1}, {3, 0}, {3, 1}}, {1, 0},
         "Doğru! Bu, üç boşluklu göz alanının hayati noktasıdır (vital point). Beyaz artık iki "
         "ayrı göz yapamaz; grup ölüdür."},
    };
    return cases;
}

TEST(TsumegoRepository, HoldsTheThreeBuiltInProblemsInOrder) {
    const auto& problems = TsumegoRepository::problems();
    // Must stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(problems.size(), builtInCases().size());
    for (size_t i = 0; i < problems.size(); ++i) {
        const TsumegoProblem& problem = problems[i];
        const BuiltInCase& expected = builtInCases()[i];
        SCOPED_TRACE(expected.id);
        EXPECT_EQ(problem.id, expected.id);
        EXPECT_EQ(problem.title, expected.title);
        EXPECT_EQ(problem.boardSize, expected.boardSize);
        EXPECT_EQ(problem.category, expected.category);
        EXPECT_EQ(problem.difficulty, expected.difficulty);
        EXPECT_EQ(problem.toPlay, StoneColor::black);
        // Vector equality also compares order, so listing the same stones in another sequence
        // fails.
        EXPECT_EQ(problem.blackStones, expected.black);
        EXPECT_EQ(problem.whiteStones, expected.white);
        EXPECT_TRUE(problem.description.starts_with("Sıra sizde (Siyah)."));

        const TsumegoSolutionNode& root = problem.root;
        // The root stands for the starting position: it carries no move, verdict or comment, and
        // the answer is its child.
        EXPECT_FALSE(root.x.has_value());
        EXPECT_FALSE(root.y.has_value());
        EXPECT_FALSE(root.isCorrect);
        EXPECT_FALSE(root.comment.has_value());
        EXPECT_FALSE(root.isAutoReply);
        // Fatal on failure, since front() on an empty list is undefined.
        ASSERT_EQ(root.children.size(), 1u);
        const TsumegoSolutionNode& answer = root.children.front();
        EXPECT_EQ(answer.x, expected.answer.x);
        EXPECT_EQ(answer.y, expected.answer.y);
        EXPECT_TRUE(answer.isCorrect);
        EXPECT_FALSE(answer.isAutoReply);
        EXPECT_TRUE(answer.children.empty());
        // The comment is optional; a missing one compares unequal to the text, so this also proves
        // that it is present.
        EXPECT_EQ(answer.comment, expected.comment);
    }
    // Compares addresses, not contents: a second call has to return the same object, which lets
    // callers keep references into it.
    EXPECT_EQ(&TsumegoRepository::problems(), &problems) << "built once and shared";
}

TEST(TsumegoRepository, OnlyTheThirdProblemIsLifeAndDeath) {
    const auto& problems = TsumegoRepository::problems();
    const auto count = std::count_if(problems.begin(), problems.end(), [](const auto& p) {
        return p.category == TsumegoCategory::lifeAndDeath;
    });
    EXPECT_EQ(count, 1);
    // The GNU Go test takes its template from index 2, so the position matters as well as the
    // count.
    EXPECT_EQ(problems[2].category, TsumegoCategory::lifeAndDeath);
}

TEST(TsumegoRepository, EveryAnswerIsALegalBlackMove) {
    for (const auto& problem : TsumegoRepository::problems()) {
        const TsumegoSession session(problem);
        const auto& answer = problem.root.children.front();
        // Dereferencing the optional coordinates requires every answer node to have a move; the
        // table test above checks that they are set.
        EXPECT_TRUE(GoRules::isLegalMove(session.board(), *answer.x, *answer.y, StoneColor::black))
            << problem.id;
    }
}

TEST(TsumegoSolutionNode, ChildForFindsTheFirstChildAtThePoint) {
    const TsumegoSolutionNode& root = TsumegoRepository::problems().front().root;
    // The result points at the node inside the tree, not at a copy, and is null when no child has
    // that point.
    EXPECT_EQ(root.childFor(2, 3), &root.children.front());
    EXPECT_EQ(root.childFor(3, 3), nullptr);

    // Two children share the point (1, 1) and differ only in their comment, which shows which of
    // them was found.
    TsumegoSolutionNode twoAnswers;
    for (const char* comment : {"first", "second"}) {
        TsumegoSolutionNode child;
        child.x = 1;
        child.y = 1;
        child.comment = comment;
        twoAnswers.children.push_back(child);
    }
    EXPECT_EQ(twoAnswers.childFor(1, 1)->comment, "first");
}

// The top row is y = 0: its three empty points are the eye space, closed by White's stone at (3,
// 0) and the row below.
TEST(TsumegoRepository, CornerStraightThreeStartsWithItsEyeSpaceEmpty) {
    const TsumegoSession session(TsumegoRepository::problems()[2]);
    EXPECT_EQ(diagramOf(session.board()), (std::vector<std::string>{
                                              "...W",
                                              "WWWW",
                                              "BBBB",
                                              "....",
                                          }));
}

}  // namespace
}  // namespace kestrin

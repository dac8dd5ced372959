/*
 * Checks how one Swiss round is paired and how games already played are looked up. Each table row
 * gives participants plus two short texts, which pairings() turns into the played games and the
 * expected round. PairsAsExpected passes the first to SwissPairing::pairRound and compares its
 * result with the second as whole vectors, so the order of the games counts too. The rows are
 * grouped by the rule they exercise: ordering, byes, and what gives way first when no ideal round
 * exists. The last tests cover the refusal of too few participants and PlayedSet on its own.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "pairing/swiss_pairing.h"

namespace kestrin {

// GoogleTest finds this by argument-dependent lookup, so it must stay in Pairing's namespace and
// outside the anonymous one below. It prints the shorthand that pairings() reads, a bye as a lone
// id, so a failure can be compared directly with the table row.
void PrintTo(const Pairing& pairing, std::ostream* out) {
    *out << pairing.participant1Id;
    if (pairing.participant2Id) *out << "-" << *pairing.participant2Id;
}

namespace {

// The arguments are wins, then rating, while the struct is filled with rating before wins:
// human("a", 0, 1900) has no wins and a seed of 1900.
PairingParticipant human(const std::string& id, int wins, int seedRating, int byes = 0) {
    return {id, false, seedRating, wins, byes};
}

PairingParticipant computer(const std::string& id, int wins, int seedRating, int byes = 0) {
    return {id, true, seedRating, wins, byes};
}

// "c a-b d-e": a bye for c, then the games a against b and d against e.
std::vector<Pairing> pairings(const std::string& text) {
    std::vector<Pairing> result;
    std::istringstream words(text);
    // Extraction skips whitespace and fails at the end of the text, so an empty text gives no
    // pairings, which is how a row says nothing has been played.
    for (std::string word; words >> word;) {
        // The first dash splits the word, so a first id written in this shorthand cannot hold a
        // dash itself.
        const auto dash = word.find('-');
        if (dash == std::string::npos) {
            result.push_back({word, std::nullopt});
        } else {
            result.push_back({word.substr(0, dash), word.substr(dash + 1)});
        }
    }
    return result;
}

// The name becomes the last part of the GoogleTest test name, so it must be unique within its
// suite and made of letters, digits or underscores.
struct RoundCase {
    const char* name;
    std::vector<PairingParticipant> participants;  // in joining order
    const char* history;
    const char* expected;
    friend void PrintTo(const RoundCase& c, std::ostream* out) { *out << c.name; }
};

class PairRound : public ::testing::TestWithParam<RoundCase> {};

TEST_P(PairRound, PairsAsExpected) {
    const RoundCase& c = GetParam();
    EXPECT_EQ(SwissPairing::pairRound(c.participants, pairings(c.history)), pairings(c.expected));
}

// Participants rank by wins, then seed rating, then joining order, and neighbours in that ranking
// meet. Seeds 1700, 1600, 1500 and 1400 with equal wins give a-b c-d, not a-c b-d.
INSTANTIATE_TEST_SUITE_P(
    Ordering, PairRound,
    ::testing::Values(
        RoundCase{"MoreWinsPlaysFirst", {human("a", 0, 1900), human("b", 1, 1500)}, "", "b-a"},
        RoundCase{"EqualWinsHigherSeedFirst", {human("a", 2, 1500), human("b", 2, 1600)}, "",
                  "b-a"},
        RoundCase{"EqualInBothKeepsJoiningOrder", {human("b", 1, 1500), human("a", 1, 1500)}, "",
                  "b-a"},
        RoundCase{"NeighboursMeetNotTopHalfAgainstBottomHalf",
                  {human("d", 0, 1400), human("c", 0, 1500), human("b", 0, 1600),
                   human("a", 0, 1700)},
                  "", "a-b c-d"},
        RoundCase{"RoundTwoWinnersMeetAndLosersMeet",
                  {human("p1", 1, 1800), human("p2", 0, 1700), human("p3", 1, 1600),
                   human("p4", 0, 1500)},
                  "p1-p2 p3-p4", "p1-p3 p2-p4"}),
    [](const auto& info) { return info.param.name; });

// The bye goes to the lowest ranked participant without one, unless another choice makes a better
// round. With a-b played, a bye for c would force a rematch, so b sits out and a meets c. A second
// bye is worse than a rematch, and so is a game between two computers. ByeSkipsWhoHadOne has no
// history, so there the earlier bye is known only from the participant's own count.
INSTANTIATE_TEST_SUITE_P(
    Byes, PairRound,
    ::testing::Values(
        RoundCase{"LastOfThreeSitsOutAndIsListedFirst",
                  {human("a", 0, 1700), human("b", 0, 1600), human("c", 0, 1500)}, "", "c a-b"},
        RoundCase{"ByeSkipsWhoHadOne",
                  {human("a", 0, 1700), human("b", 0, 1600), human("c", 0, 1500, 1)}, "",
                  "b a-c"},
        RoundCase{"WhenAllHadOneTheLastSitsOutAgain",
                  {human("a", 1, 1700, 1), human("b", 1, 1600, 1), human("c", 1, 1500, 1)},
                  "a b c", "c a-b"},
        RoundCase{"ByeGoesToWhoseAbsenceAvoidsARematch",
                  {human("a", 1, 1700), human("b", 1, 1600), human("c", 0, 1500)}, "a-b",
                  "b a-c"},
        RoundCase{"ByeKeepsComputersApartBeforeAvoidingARematch",
                  {human("a", 0, 1700), computer("x", 0, 1600), computer("y", 0, 1500)},
                  "a-x a-y", "y a-x"},
        RoundCase{"NoSecondByeEvenToAvoidARematch",
                  {human("a", 1, 1700, 1), human("b", 1, 1600, 1), human("c", 0, 1500)}, "a-b",
                  "c a-b"}),
    [](const auto& info) { return info.param.name; });

// These rows fix what is given up first: leaving the score group, then avoiding rematches, then
// keeping computers apart. In RematchAcceptedBeforeTwoComputersMeet, x has met both people and x-y
// would be new, yet x-h is repeated. With three computers and one human, one computer game is
// unavoidable, and the top computer gets the human.
INSTANTIATE_TEST_SUITE_P(
    Relaxation, PairRound,
    ::testing::Values(
        RoundCase{"RematchInsideTheScoreGroupBeforeLeavingIt",
                  {human("a", 2, 1700), human("b", 2, 1600), human("c", 1, 1500),
                   human("d", 1, 1400)},
                  "a-b a-c a-d b-c b-d c-d", "a-b c-d"},
        RoundCase{"ScoreGroupLeftWhenItHoldsNoOtherCandidate",
                  {human("a", 2, 1700), human("b", 1, 1600), human("c", 1, 1500),
                   human("d", 0, 1400)},
                  "a-b", "a-c b-d"},
        RoundCase{"FirstComputerMeetsTheHumanNotTheOtherComputer",
                  {computer("x", 1, 1900), computer("y", 1, 1800), human("h", 1, 1700),
                   human("g", 0, 1600)},
                  "", "x-h y-g"},
        RoundCase{"HumanFirstMeetsComputerAtLevelOne",
                  {human("h", 0, 1800), computer("x", 0, 1700)}, "", "h-x"},
        RoundCase{"RematchAcceptedBeforeTwoComputersMeet",
                  {computer("x", 1, 1900), computer("y", 1, 1800), human("h", 1, 1700),
                   human("g", 1, 1600)},
                  "x-h x-g", "x-h y-g"},
        RoundCase{"TwoComputersMeetWhenNothingElseIsLeft",
                  {human("h", 1, 1900), computer("x", 1, 1800), computer("y", 1, 1700),
                   computer("z", 1, 1600)},
                  "", "h-x y-z"}),
    [](const auto& info) { return info.param.name; });

// A greedy choice at the top must not force a rematch or a computer-versus-computer game lower
// down when the whole round can do without.
INSTANTIATE_TEST_SUITE_P(
    WholeRound, PairRound,
    ::testing::Values(
        RoundCase{"TopPairGivesWayWhenTheNextTwoHaveMet",
                  {human("a", 1, 1700), human("b", 1, 1600), human("c", 1, 1500),
                   human("d", 1, 1400)},
                  "c-d", "a-c b-d"},
        RoundCase{"TwoPeopleAboveTwoComputersPlayOneEach",
                  {human("a", 0, 1900), human("b", 0, 1800), computer("x", 0, 1700),
                   computer("y", 0, 1600)},
                  "", "a-x b-y"},
        RoundCase{"LeavesTheScoreGroupToSaveALaterRematch",
                  {human("a", 1, 1700), human("b", 1, 1600), human("c", 0, 1500),
                   human("d", 0, 1400)},
                  "a-b c-d", "a-c b-d"},
        RoundCase{"ComputersKeptApartBeforeARematchIsAvoided",
                  {human("a", 0, 1900), human("b", 0, 1800), computer("x", 0, 1700),
                   computer("y", 0, 1600)},
                  "a-x a-y", "a-x b-y"}),
    [](const auto& info) { return info.param.name; });

TEST(PairRound, RefusesFewerThanTwoParticipants) {
    for (const auto& participants :
         {std::vector<PairingParticipant>{}, std::vector{human("a", 0, 1500)}}) {
        try {
            SwissPairing::pairRound(participants, {});
            ADD_FAILURE() << "no error for " << participants.size() << " participants";
        } catch (const std::invalid_argument& error) {
            // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
            // addresses.
            EXPECT_STREQ(error.what(), "Eşleştirme için en az 2 katılımcı gerekir.");
        }
    }
}

TEST(PlayedSet, KnowsPairsInEitherOrderAndIgnoresByes) {
    const PlayedSet played(pairings("a b-c"));
    EXPECT_TRUE(played.contains("b", "c"));
    EXPECT_TRUE(played.contains("c", "b"));
    EXPECT_FALSE(played.contains("a", "b"));
    // A bye must not be stored as a game of a participant against themselves.
    EXPECT_FALSE(played.contains("a", "a"));
}

TEST(PlayedSet, IdsHoldingTheSeparatorDoNotCollide) {
    // Joined as "a|b" + "|" + "c" and "a" + "|" + "b|c" these two pairs would read alike.
    const PlayedSet played(std::vector<Pairing>{{"a|b", "c"}});
    EXPECT_FALSE(played.contains("a", "b|c"));
}

}  // namespace
}  // namespace kestrin

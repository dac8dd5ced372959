#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pairing/random_tournament.h"
#include "pairing/swiss_pairing.h"

namespace kestrin {
namespace {

using testing::RandomTournament;
using testing::roundCountFor;

// What a round achieves: no two computer participants met, no pair had met before. Compared
// lexicographically, the computers' wish first.
struct Wishes {
    bool aiApart = false;
    bool noRematch = false;
    friend bool operator==(const Wishes&, const Wishes&) = default;
};

std::ostream& operator<<(std::ostream& out, const Wishes& wishes) {
    return out << "{aiApart " << wishes.aiApart << ", noRematch " << wishes.noRematch << "}";
}

// The field by index, with who met whom, read straight from the history.
struct Field {
    std::vector<PairingParticipant> participants;
    std::vector<std::vector<char>> met;

    Field(const std::vector<PairingParticipant>& field, const std::vector<Pairing>& history)
        : participants(field), met(field.size(), std::vector<char>(field.size(), 0)) {
        std::map<std::string, std::size_t> indexOf;
        for (std::size_t i = 0; i < field.size(); ++i) indexOf[field[i].id] = i;
        for (const Pairing& pairing : history) {
            if (!pairing.participant2Id) continue;
            const std::size_t a = indexOf.at(pairing.participant1Id);
            const std::size_t b = indexOf.at(*pairing.participant2Id);
            met[a][b] = met[b][a] = 1;
        }
    }

    bool allowed(std::size_t a, std::size_t b, const Wishes& required) const {
        if (required.aiApart && participants[a].isAi && participants[b].isAi) return false;
        return !(required.noRematch && met[a][b]);
    }

    // Whether the participants in `open` can all be paired under `required`, trying every way.
    bool canPairAll(std::vector<std::size_t> open, const Wishes& required) const {
        if (open.empty()) return true;
        const std::size_t first = open.front();
        open.erase(open.begin());
        for (std::size_t k = 0; k < open.size(); ++k) {
            if (!allowed(first, open[k], required)) continue;
            std::vector<std::size_t> rest = open;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
            if (canPairAll(rest, required)) return true;
        }
        return false;
    }

    // Whether some round keeps `required`, its bye (for an odd field) going to any of those
    // with the fewest byes.
    bool someRoundKeeps(const Wishes& required) const {
        std::vector<std::size_t> all(participants.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        if (all.size() % 2 == 0) return canPairAll(all, required);
        int fewest = participants.front().byes;
        for (const auto& p : participants) fewest = std::min(fewest, p.byes);
        for (std::size_t bye = 0; bye < all.size(); ++bye) {
            if (participants[bye].byes != fewest) continue;
            std::vector<std::size_t> rest = all;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(bye));
            if (canPairAll(rest, required)) return true;
        }
        return false;
    }

    Wishes bestPossible() const {
        for (const Wishes& wishes : {Wishes{true, true}, Wishes{true, false}, Wishes{false, true}}) {
            if (someRoundKeeps(wishes)) return wishes;
        }
        return {false, false};
    }

    Wishes achievedBy(const std::vector<Pairing>& round) const {
        Wishes achieved{true, true};
        for (const Pairing& pairing : round) {
            if (pairing.isBye()) continue;
            const std::size_t a = indexOf(pairing.participant1Id);
            const std::size_t b = indexOf(*pairing.participant2Id);
            achieved.aiApart &= !(participants[a].isAi && participants[b].isAi);
            achieved.noRematch &= !met[a][b];
        }
        return achieved;
    }

    std::size_t indexOf(const std::string& id) const {
        const auto at = std::find_if(participants.begin(), participants.end(),
                                     [&](const auto& p) { return p.id == id; });
        return static_cast<std::size_t>(at - participants.begin());
    }
};

// Every participant exactly once; one bye for an odd field, listed first, to someone with the
// fewest byes; the first of each pair placed no lower than the second.
void expectWellFormed(const Field& field, const std::vector<Pairing>& round) {
    std::vector<int> appearances(field.participants.size(), 0);
    int byes = 0;
    for (std::size_t k = 0; k < round.size(); ++k) {
        const Pairing& pairing = round[k];
        const std::size_t first = field.indexOf(pairing.participant1Id);
        ASSERT_LT(first, field.participants.size()) << pairing.participant1Id;
        ++appearances[first];
        if (pairing.isBye()) {
            ++byes;
            EXPECT_EQ(k, 0u) << "the bye is listed first";
            int fewest = field.participants.front().byes;
            for (const auto& p : field.participants) fewest = std::min(fewest, p.byes);
            EXPECT_EQ(field.participants[first].byes, fewest) << "a second bye while another can take it";
            continue;
        }
        const std::size_t second = field.indexOf(*pairing.participant2Id);
        ASSERT_LT(second, field.participants.size()) << *pairing.participant2Id;
        ++appearances[second];
        EXPECT_FALSE(SwissPairing::_compareStrength(field.participants[second],
                                                    field.participants[first]))
            << pairing.participant2Id.value() << " stands above " << pairing.participant1Id;
    }
    EXPECT_EQ(byes, static_cast<int>(field.participants.size() % 2));
    for (std::size_t i = 0; i < appearances.size(); ++i) {
        EXPECT_EQ(appearances[i], 1) << field.participants[i].id;
    }
}

// Plays tournaments of every size with none, a quarter and half of the field computers;
// every round is well formed, and on fields small enough to try every pairing it keeps
// every wish that any round could keep.
void playTournaments(int minSize, int maxSize, int seedsPerMix, int extraRounds, int exhaustiveUpTo) {
    for (int size = minSize; size <= maxSize; ++size) {
        for (int computers : {0, size / 4, size / 2}) {
            for (int seed = 0; seed < seedsPerMix; ++seed) {
                RandomTournament tournament(size, computers, 1000 * size + 10 * computers + seed);
                const int rounds = roundCountFor(size) + extraRounds;
                for (int r = 1; r <= rounds; ++r) {
                    SCOPED_TRACE(::testing::Message() << size << " participants, " << computers
                                                      << " computers, seed " << seed << ", round " << r);
                    const Field field(tournament.participants(), tournament.history());
                    const std::vector<Pairing> round = tournament.playRound();
                    expectWellFormed(field, round);
                    if (size <= exhaustiveUpTo) {
                        ASSERT_EQ(field.achievedBy(round), field.bestPossible());
                    }
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
}

TEST(SwissPairingProperty, TournamentsOfTwoToFortyOverTheirRoundCount) {
    playTournaments(2, 40, 8, 0, 14);
}

// Beyond a round robin, rematches become unavoidable and the field's wishes collide.
TEST(SwissPairingProperty, LongTournamentsOnSmallFields) {
    for (int size = 2; size <= 11; ++size) playTournaments(size, size, 6, size + 1, 11);
}

TEST(SwissPairingProperty, FieldsWhereEveryoneHasMetEveryonePairWholly) {
    for (int size : {39, 40}) {
        for (bool computers : {false, true}) {
            std::vector<PairingParticipant> field;
            std::vector<Pairing> history;
            for (int i = 0; i < size; ++i) {
                field.push_back({"p" + std::to_string(i), computers, 1500, 3, 1});
                for (int j = 0; j < i; ++j) history.push_back({"p" + std::to_string(j), "p" + std::to_string(i)});
            }
            SCOPED_TRACE(::testing::Message() << size << (computers ? " computers" : " people"));
            expectWellFormed(Field(field, history), SwissPairing::pairRound(field, history));
        }
    }
}

}  // namespace
}  // namespace kestrin

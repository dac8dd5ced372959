#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestrin {

// One participant as the pairing sees it: its standing so far and whether it is a computer.
struct PairingParticipant {
    std::string id;
    bool isAi = false;
    int seedRating = 0;
    int wins = 0;
    int byes = 0;
};

// One game of a round, or a bye when there is no second participant. Earlier rounds are
// given back to the pairing in this same form.
struct Pairing {
    std::string participant1Id;
    std::optional<std::string> participant2Id;

    bool isBye() const { return !participant2Id.has_value(); }
    friend bool operator==(const Pairing&, const Pairing&) = default;
};

// The pairs of participants that have already met, in either order; byes add nothing.
class PlayedSet {
public:
    explicit PlayedSet(const std::vector<Pairing>& earlierPairings);
    bool contains(const std::string& a, const std::string& b) const;

private:
    static std::uint64_t _key(int a, int b);

    // Each id seen gets a number; a pair is stored as its two numbers, the smaller first.
    std::unordered_map<std::string, int> _numberOf;
    std::unordered_set<std::uint64_t> _pairs;
};

// Pairs one round of a Swiss-system tournament: a pure function of the participants'
// standings and the pairings already played.
//
// The strongest remaining participant meets the next acceptable one, trying the ladder of
// relaxation levels in order: keep to the score group, avoid a rematch, keep two computer
// participants apart, giving up first the rematch wish, then the computer wish, then the
// score group. One pair's choice never gives up a wish that the whole round can still keep:
// when the round can be paired without two computers meeting, or without a rematch, a
// partner is accepted only if the rest of the field can still be paired that way (decided by
// a maximum matching, not by trying pairings). Without that guard a greedy choice at the
// top could force a rematch or a computer-versus-computer game further down.
class SwissPairing {
public:
    struct RelaxLevel {
        bool sameScore;     // a partner must have the same number of wins
        bool avoidRematch;  // a partner must not have met `first` before
        bool avoidAiVsAi;   // two computer participants must not meet
    };
    static constexpr std::array<RelaxLevel, 8> kRelaxLadder{{
        {true, true, true},
        {true, false, true},
        {true, true, false},
        {true, false, false},
        {false, true, true},
        {false, false, true},
        {false, true, false},
        {false, false, false},
    }};

    // The new round: the bye first when the count is odd, then one pairing per two
    // participants, the higher placed one as participant1Id. Every participant appears in
    // exactly one pairing. Throws std::invalid_argument with the Turkish message when fewer
    // than two participants are given.
    static std::vector<Pairing> pairRound(const std::vector<PairingParticipant>& participants,
                                          const std::vector<Pairing>& earlierPairings);

    // Strongest first: more wins, then higher seed rating. Equal participants compare equal
    // (callers sort stably, keeping the order of joining).
    static bool _compareStrength(const PairingParticipant& a, const PairingParticipant& b);

    // Index in `pool` of the first candidate (from the strongest) that `level` accepts as a
    // partner of `first` and that `keepsRoundWishes` (given the index) allows; none if there
    // is none.
    static std::optional<std::size_t> _search(
        const PairingParticipant& first, const std::vector<PairingParticipant>& pool,
        const RelaxLevel& level, const PlayedSet& played,
        const std::function<bool(std::size_t)>& keepsRoundWishes = {});
};

}  // namespace kestrin

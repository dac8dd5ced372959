#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "pairing/swiss_pairing.h"

namespace kestrin::testing {

// A Swiss tournament played round by round with random results, as the tournament service
// would feed the pairing: participants in joining order with their wins and byes, and every
// pairing stored so far. Seed ratings are whole hundreds so that ties in both sort keys occur.
// Ids are `idPrefix` and a number.
class RandomTournament {
public:
    RandomTournament(int size, int computers, std::uint64_t seed, const std::string& idPrefix = "p")
        : _random(seed) {
        std::uniform_int_distribution<int> rating(10, 22);
        for (int i = 0; i < size; ++i) {
            _participants.push_back(
                {idPrefix + std::to_string(i), i < computers, rating(_random) * 100, 0, 0});
        }
        std::shuffle(_participants.begin(), _participants.end(), _random);
    }

    const std::vector<PairingParticipant>& participants() const { return _participants; }
    const std::vector<Pairing>& history() const { return _history; }

    // Records the round: a bye wins; otherwise either side wins with even odds.
    void play(const std::vector<Pairing>& round) {
        std::bernoulli_distribution firstWins(0.5);
        for (const Pairing& pairing : round) {
            if (pairing.isBye()) {
                PairingParticipant& lucky = _find(pairing.participant1Id);
                ++lucky.wins;
                ++lucky.byes;
            } else {
                ++_find(firstWins(_random) ? pairing.participant1Id : *pairing.participant2Id).wins;
            }
            _history.push_back(pairing);
        }
    }

    // Pairs the next round and plays it.
    std::vector<Pairing> playRound() {
        std::vector<Pairing> round = SwissPairing::pairRound(_participants, _history);
        play(round);
        return round;
    }

private:
    PairingParticipant& _find(const std::string& id) {
        for (PairingParticipant& participant : _participants) {
            if (participant.id == id) return participant;
        }
        throw std::out_of_range("no participant " + id);
    }

    std::mt19937_64 _random;
    std::vector<PairingParticipant> _participants;
    std::vector<Pairing> _history;
};

// The round count a tournament of `size` gets at its start: ⌈log₂ size⌉, at least 1.
inline int roundCountFor(int size) {
    int rounds = 1;
    while ((1 << rounds) < size) ++rounds;
    return rounds;
}

}  // namespace kestrin::testing

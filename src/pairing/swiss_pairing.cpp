#include "swiss_pairing.h"

#include <algorithm>
#include <stdexcept>

#include "general_matching.h"

namespace kestrin {

namespace {

const char* const kTooFewParticipantsMessage = "Eşleştirme için en az 2 katılımcı gerekir.";

// The two wishes a whole round can keep or not, in the order the ladder values them: two
// computer participants kept apart weighs more than a rematch avoided.
struct RoundWishes {
    bool aiApart = false;
    bool noRematch = false;

    bool operator<(const RoundWishes& other) const {
        return std::pair{aiApart, noRematch} < std::pair{other.aiApart, other.noRematch};
    }
};

// The field of one round (participants in ranking order) with who has met whom, and the
// guard that keeps every wish the round can still keep.
class RoundField {
public:
    RoundField(const std::vector<PairingParticipant>& ranked, const PlayedSet& played)
        : _size(static_cast<int>(ranked.size())), _met(ranked.size() * ranked.size(), 0) {
        for (const PairingParticipant& participant : ranked) _isAi.push_back(participant.isAi);
        for (int i = 0; i < _size; ++i) {
            for (int j = i + 1; j < _size; ++j) {
                const bool met = played.contains(ranked[i].id, ranked[j].id);
                _met[_cell(i, j)] = _met[_cell(j, i)] = met;
            }
        }
    }

    // The best wishes a round without `excluded` (the bye, or -1) can keep, and a perfect
    // matching of the field under them.
    std::pair<RoundWishes, GeneralMatching> settle(int excluded) const {
        RoundWishes wishes;
        GeneralMatching apart = _graph(excluded, {true, false});
        wishes.aiApart = _isPerfect(apart, excluded);
        GeneralMatching fresh = _graph(excluded, {wishes.aiApart, true});
        wishes.noRematch = _isPerfect(fresh, excluded);
        if (wishes.noRematch) return {wishes, std::move(fresh)};
        if (wishes.aiApart) return {wishes, std::move(apart)};
        GeneralMatching anyone = _graph(excluded, {false, false});
        anyone.maximize();
        return {wishes, std::move(anyone)};
    }

private:
    std::size_t _cell(int i, int j) const { return static_cast<std::size_t>(i) * _size + j; }

    GeneralMatching _graph(int excluded, RoundWishes kept) const {
        GeneralMatching graph(_size);
        if (excluded >= 0) graph.removeVertex(excluded);
        for (int i = 0; i < _size; ++i) {
            for (int j = i + 1; j < _size; ++j) {
                if (kept.aiApart && _isAi[i] && _isAi[j]) continue;
                if (kept.noRematch && _met[_cell(i, j)]) continue;
                graph.allowEdge(i, j);
            }
        }
        return graph;
    }

    bool _isPerfect(GeneralMatching& graph, int excluded) const {
        const int players = _size - (excluded >= 0 ? 1 : 0);
        return graph.maximize() * 2 == players;
    }

    int _size;
    std::vector<char> _met;
    std::vector<char> _isAi;
};

}  // namespace

PlayedSet::PlayedSet(const std::vector<Pairing>& earlierPairings) {
    const auto numberOf = [this](const std::string& id) {
        return _numberOf.try_emplace(id, static_cast<int>(_numberOf.size())).first->second;
    };
    for (const Pairing& pairing : earlierPairings) {
        if (pairing.participant2Id) {
            _pairs.insert(_key(numberOf(pairing.participant1Id), numberOf(*pairing.participant2Id)));
        }
    }
}

bool PlayedSet::contains(const std::string& a, const std::string& b) const {
    const auto numberA = _numberOf.find(a);
    const auto numberB = _numberOf.find(b);
    if (numberA == _numberOf.end() || numberB == _numberOf.end()) return false;
    return _pairs.count(_key(numberA->second, numberB->second)) > 0;
}

std::uint64_t PlayedSet::_key(int a, int b) {
    const auto [low, high] = std::minmax(a, b);
    return static_cast<std::uint64_t>(low) << 32 | static_cast<std::uint32_t>(high);
}

bool SwissPairing::_compareStrength(const PairingParticipant& a, const PairingParticipant& b) {
    if (a.wins != b.wins) return a.wins > b.wins;
    return a.seedRating > b.seedRating;
}

std::optional<std::size_t> SwissPairing::_search(
    const PairingParticipant& first, const std::vector<PairingParticipant>& pool,
    const RelaxLevel& level, const PlayedSet& played,
    const std::function<bool(std::size_t)>& keepsRoundWishes) {
    for (std::size_t i = 0; i < pool.size(); ++i) {
        const PairingParticipant& candidate = pool[i];
        if (level.sameScore && candidate.wins != first.wins) continue;
        if (level.avoidRematch && played.contains(first.id, candidate.id)) continue;
        if (level.avoidAiVsAi && first.isAi && candidate.isAi) continue;
        if (keepsRoundWishes && !keepsRoundWishes(i)) continue;
        return i;
    }
    return std::nullopt;
}

std::vector<Pairing> SwissPairing::pairRound(const std::vector<PairingParticipant>& participants,
                                             const std::vector<Pairing>& earlierPairings) {
    if (participants.size() < 2) throw std::invalid_argument(kTooFewParticipantsMessage);
    const PlayedSet played(earlierPairings);

    std::vector<PairingParticipant> ranked = participants;
    std::stable_sort(ranked.begin(), ranked.end(), _compareStrength);
    const RoundField field(ranked, played);

    // The pool and, beside it, each member's place in `ranked` (the field's vertex).
    std::vector<PairingParticipant> pool = ranked;
    std::vector<int> vertexOf(ranked.size());
    for (std::size_t i = 0; i < vertexOf.size(); ++i) vertexOf[i] = static_cast<int>(i);

    std::vector<Pairing> round;
    int bye = -1;
    if (ranked.size() % 2 == 1) {
        // Among those with the fewest byes, the lowest placed one whose absence lets the
        // round keep the most wishes.
        int fewestByes = ranked.front().byes;
        for (const PairingParticipant& p : ranked) fewestByes = std::min(fewestByes, p.byes);
        std::optional<RoundWishes> best;
        for (int i = static_cast<int>(ranked.size()) - 1; i >= 0; --i) {
            if (ranked[i].byes != fewestByes) continue;
            const RoundWishes wishes = field.settle(i).first;
            if (!best || *best < wishes) {
                best = wishes;
                bye = i;
            }
            if (wishes.aiApart && wishes.noRematch) break;
        }
        round.push_back(Pairing{ranked[bye].id, std::nullopt});
        pool.erase(pool.begin() + bye);
        vertexOf.erase(vertexOf.begin() + bye);
    }
    GeneralMatching guard = field.settle(bye).second;

    while (!pool.empty()) {
        const PairingParticipant first = pool.front();
        const int firstVertex = vertexOf.front();
        pool.erase(pool.begin());
        vertexOf.erase(vertexOf.begin());

        // A candidate refused by the guard stays refused at every level for this `first`.
        std::vector<char> refused(pool.size(), 0);
        const auto keepsRoundWishes = [&](std::size_t i) {
            if (refused[i]) return false;
            const int candidate = vertexOf[i];
            const bool keeps = guard.isAllowed(firstVertex, candidate) &&
                               guard.keepsPerfect(firstVertex, candidate);
            refused[i] = !keeps;
            return keeps;
        };
        std::optional<std::size_t> partner;
        for (const RelaxLevel& level : kRelaxLadder) {
            partner = _search(first, pool, level, played, keepsRoundWishes);
            if (partner) break;
        }
        // The last level accepts anyone, and the guard's matching always leaves `first` a
        // partner, so a partner is found.
        const std::size_t at = partner.value();
        guard.removePair(firstVertex, vertexOf[at]);
        round.push_back(Pairing{first.id, pool[at].id});
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
        vertexOf.erase(vertexOf.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return round;
}

}  // namespace kestrin

// Variant state documents, which arrive from the other player's client, through fromJson.
// An input is either JSON text (first byte odd) or a list of edits applied to a document
// written by a real game (first byte even), so that deep, nearly valid documents are tried
// as often as raw text. A document must be refused with the variant's own error or give an
// engine that writes itself back unchanged and survives further actions; anything else
// aborts, so that libFuzzer keeps the input.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "varkande/random_varkande_player.h"
#include "varkande/varkande_engine.h"

namespace {

using kestrin::VarkandeEngine;
using Json = nlohmann::ordered_json;

[[noreturn]] void fail(const char* what, const Json& document) {
    std::fprintf(stderr, "%s\n%s\n", what, document.dump().c_str());
    std::abort();
}

// A document written by an engine after a few random actions on a small board.
Json gameDocument(FuzzedDataProvider& input) {
    const int size = input.ConsumeIntegralInRange(3, 9);
    const auto seed = input.ConsumeIntegral<std::uint64_t>();
    VarkandeEngine engine(kestrin::GoGame(size, 6.5), seed);
    kestrin::testing::RandomVarkandePlayer player(seed);
    const int actions = input.ConsumeIntegralInRange(0, 40);
    for (int i = 0; i < actions && !engine.isOver(); ++i) player.act(engine);
    return engine.toJson();
}

Json someValue(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 9)) {
    case 0: return nullptr;
    case 1: return input.ConsumeBool();
    case 2: return input.ConsumeIntegralInRange(-3, 40);
    case 3: return input.ConsumeIntegral<std::int64_t>();
    case 4: return input.ConsumeFloatingPoint<double>();
    case 5: {
        const auto& deck = kestrin::jokerDeck();
        return deck[input.ConsumeIntegralInRange<size_t>(0, deck.size() - 1)].id;
    }
    case 6: return input.ConsumeRandomLengthString(8);
    case 7: {
        Json list = Json::array();
        const int length = input.ConsumeIntegralInRange(0, 90);
        for (int i = 0; i < length; ++i) list.push_back(input.ConsumeIntegralInRange(-1, 3));
        return list;
    }
    case 8: return Json::array({input.ConsumeIntegralInRange(-1, 10), input.ConsumeIntegralInRange(-1, 10)});
    default: return Json::object();
    }
}

// Replaces, adds or removes values anywhere in the document, nested objects and lists included.
void edit(Json& document, FuzzedDataProvider& input) {
    Json* target = &document;
    while (input.remaining_bytes() > 0 && (target->is_object() || target->is_array()) &&
           !target->empty() && input.ConsumeBool()) {
        const size_t index = input.ConsumeIntegralInRange<size_t>(0, target->size() - 1);
        auto it = target->begin();
        std::advance(it, static_cast<std::ptrdiff_t>(index));
        target = &*it;
    }
    if (target->is_object() && input.ConsumeBool()) {
        static const char* const keys[] = {
            "boardSize", "komi", "cells", "currentPlayer", "capturesBlack", "capturesWhite",
            "koPoint", "endReason", "winner", "finalMargin", "deck", "discard", "handBlack",
            "handWhite", "deckExhausted", "pendingCard", "converted", "convertRequests", "shape",
            "consecutivePasses", "blockSnapshot", "cardId", "color", "placedPoints", "startCells",
            "startCapturesBlack", "startCapturesWhite"};
        const char* key = keys[input.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)];
        if (input.ConsumeBool()) {
            target->erase(key);
        } else {
            (*target)[key] = someValue(input);
        }
        return;
    }
    *target = someValue(input);
}

// Actions chosen by the input on an engine read from a document. Refusals are expected;
// the rules' own refusals appear where a caller would have checked canPlay first.
void play(VarkandeEngine& engine, FuzzedDataProvider& input) {
    const int n = engine.game().boardSize();
    const auto point = [&] {
        return kestrin::Point{input.ConsumeIntegralInRange(-1, n), input.ConsumeIntegralInRange(-1, n)};
    };
    const auto index = [&] { return input.ConsumeIntegralInRange(-1, n * n); };
    for (int step = 0; step < 6 && input.remaining_bytes() > 0; ++step) {
        try {
            switch (input.ConsumeIntegralInRange(0, 12)) {
            case 0: engine.drawCard(); break;
            case 1: engine.keepPendingCardInHand(); break;
            case 2: {
                const auto hand = engine.handOf(engine.game().currentPlayer());
                if (!hand.empty()) engine.startPlayingHeldCard(hand.front()->id);
                break;
            }
            case 3: {
                const auto p = point();
                engine.placeShapeStone(p.x, p.y);
                break;
            }
            case 4: engine.confirmShapePlacement(); break;
            case 5: engine.clearShapeInProgress(); break;
            case 6: engine.resolveSkipTurn(); break;
            case 7: engine.resolveBlockLastMove(); break;
            case 8: engine.resolveFreePlacement({point(), point()}); break;
            case 9: engine.resolveIllegalMoves({point(), point()}); break;
            case 10: engine.resolveSacrificeStones({index(), index()}); break;
            case 11: engine.resolveSwapStones({index()}); break;
            default:
                engine.requestConvertToNormal(input.ConsumeBool() ? kestrin::StoneColor::black
                                                                  : kestrin::StoneColor::white);
                break;
            }
        } catch (const kestrin::VarkandeIllegalActionException&) {
        } catch (const kestrin::IllegalMoveException&) {
        } catch (const kestrin::StateError&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Json document;
    if (data[0] & 1) {
        document = Json::parse(data + 1, data + size, nullptr, false);
        if (document.is_discarded()) return 0;
    } else {
        FuzzedDataProvider input(data + 1, size - 1);
        document = gameDocument(input);
        const int edits = input.ConsumeIntegralInRange(1, 4);
        for (int i = 0; i < edits; ++i) edit(document, input);
    }

    std::optional<VarkandeEngine> engine;
    try {
        engine.emplace(VarkandeEngine::fromJson(document));
    } catch (const kestrin::VarkandeIllegalActionException&) {
        return 0;
    }
    const Json written = engine->toJson();
    if (VarkandeEngine::fromJson(written).toJson() != written) fail("round trip changed the document", document);

    FuzzedDataProvider actions(data, size);
    play(*engine, actions);
    const Json after = engine->toJson();
    if (VarkandeEngine::fromJson(after).toJson() != after) fail("an action left an unreadable state", document);
    return 0;
}

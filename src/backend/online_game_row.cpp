/*
 * Turns JSON rows of online games and open challenges into typed values, and answers who sits
 * where in a game. Reading goes column by column through a RowReader, and the first unacceptable
 * column ends it with an error, so a caller gets a complete row or none. Board size, handicap
 * stones, variant state and SGF get checks beyond their type, the last two by actually building
 * the game they describe. The seat questions are then answered from the stored ids and names
 * alone.
 */
#include "online_game_row.h"

#include "row_reader.h"

#include "core/go_board.h"
#include "core/sgf_game_loader.h"
#include "core/sgf_parser.h"
#include "varkande/varkande_engine.h"

namespace kestrin {
namespace {

int readBoardSize(const RowReader& reader) {
    const int size = reader.requiredInteger("board_size");
    // Both ends are allowed: 1 and kMaxBoardSize pass, 0 and kMaxBoardSize + 1 are refused with a
    // message that names the limit and the value found.
    if (size < 1 || size > kMaxBoardSize) {
        reader.fail("board_size", QStringLiteral("1 ile %1 arasında olmalı (%2).").arg(kMaxBoardSize).arg(size));
    }
    return size;
}

// Written as an empty list by every client; other players' rows may carry anything.
void checkHandicapStones(const RowReader& reader) {
    // Only the shape is checked, and the stones are not kept in the row. Null and an empty list
    // pass, and so does [[3, 4]]; [[3]] and [[3, 4.5]] are refused.
    const auto& stones = reader.value("handicap_stones");
    if (stones.is_null()) return;
    if (!stones.is_array()) reader.fail("handicap_stones", QStringLiteral("bir liste olmalı."));
    for (const auto& point : stones) {
        if (!point.is_array() || point.size() != 2 || !point[0].is_number_integer() ||
            !point[1].is_number_integer()) {
            reader.fail("handicap_stones", QStringLiteral("yalnızca [x, y] tam sayı çiftleri içermeli."));
        }
    }
}

std::shared_ptr<const GoGame> readGame(const RowReader& reader, const QString& sgf) {
    try {
        // Parsing and replaying both happen here, so text that parses but cannot be loaded as a
        // game is also refused when it raises SgfParseException. The game is const and shared:
        // copies of a row point to the same one, and toGoGame() hands out a copy of it.
        return std::make_shared<const GoGame>(SgfGameLoader::loadMainLine(SgfParser::parse(sgf.toStdString())));
    } catch (const SgfParseException& error) {
        reader.fail("sgf", QStringLiteral("okunamadı: %1").arg(QString::fromStdString(error.message())));
    }
}

std::optional<nlohmann::ordered_json> readVarkandeState(const RowReader& reader) {
    const auto& state = reader.value("varkande_state");
    if (state.is_null()) return std::nullopt;
    if (!state.is_object()) reader.fail("varkande_state", QStringLiteral("bir JSON nesnesi olmalı."));
    // Converts between the two JSON types by way of text. The source type sorts its keys, so the
    // ordered document starts out in alphabetical key order.
    auto document = nlohmann::ordered_json::parse(state.dump());
    try {
        // The engine built here is thrown away; building it is the check. The row keeps the
        // document, and whoever needs an engine builds it again.
        VarkandeEngine::fromJson(document);
    } catch (const VarkandeIllegalActionException& error) {
        reader.fail("varkande_state", QStringLiteral("okunamadı: %1").arg(QString::fromStdString(error.message())));
    }
    return document;
}

}  // namespace

OnlineGameRow OnlineGameRow::fromRow(const nlohmann::json& row) {
    const RowReader reader(row, "Oyun");
    OnlineGameRow game;
    game.id = reader.requiredAsText("id");
    game.boardSize = readBoardSize(reader);
    game.komi = reader.requiredNumber("komi");
    checkHandicapStones(reader);
    game.blackUserId = reader.requiredText("black_user_id");
    game.whiteUserId = reader.requiredText("white_user_id");
    game.blackUsername = reader.requiredText("black_username");
    game.whiteUsername = reader.requiredText("white_username");
    game.inviterId = reader.requiredText("inviter_id");
    game.status = reader.requiredText("status");
    game.sgf = reader.requiredText("sgf");
    game.currentTurn = reader.requiredText("current_turn") == QLatin1String("black") ? StoneColor::black
                                                                                      : StoneColor::white;
    game.resultText = reader.optionalText("result_text");
    game.updatedAt = reader.requiredTimestamp("updated_at");
    game.simulSessionId = reader.optionalText("simul_session_id");
    game.simulBoardNo = reader.optionalInteger("simul_board_no");
    game.isRanked = reader.flag("is_ranked");
    game.isPrivate = reader.flag("is_private");
    game.isRengo = reader.flag("is_rengo");
    game.isMemoryMode = reader.flag("is_memory_mode");
    game.black2UserId = reader.optionalText("black2_user_id");
    game.black2Username = reader.optionalText("black2_username");
    game.white2UserId = reader.optionalText("white2_user_id");
    game.white2Username = reader.optionalText("white2_username");
    game.isVarkande = reader.flag("is_varkande");
    game.varkandeState = readVarkandeState(reader);
    game.varkandeStateVersion = reader.optionalInteger("varkande_state_version").value_or(0);
    // Replayed last, so a row refused for another column never reaches the SGF parser.
    game._game = readGame(reader, game.sgf);
    return game;
}

std::optional<StoneColor> OnlineGameRow::myColor(const QString& userId) const {
    // Either black seat counts as black, so this also works for the second players of a rengo
    // game. Black is tested first: a user id found on both sides gets black. No value means a
    // spectator.
    if (userId == blackUserId || (black2UserId && userId == *black2UserId)) return StoneColor::black;
    if (userId == whiteUserId || (white2UserId && userId == *white2UserId)) return StoneColor::white;
    return std::nullopt;
}

QString OnlineGameRow::opponentName(const QString& userId) const {
    return userId == blackUserId ? whiteUsername : blackUsername;
}

// The numbers are positions in the list from rengoSeatNames(), with black on even and white on odd
// ones: the second black player gets 2, and entry 2 there is black2Username. Change the two
// together.
std::optional<int> OnlineGameRow::mySeatIndex(const QString& userId) const {
    if (!isRengo) return std::nullopt;
    if (userId == blackUserId) return 0;
    if (userId == whiteUserId) return 1;
    if (black2UserId && userId == *black2UserId) return 2;
    if (white2UserId && userId == *white2UserId) return 3;
    return std::nullopt;
}

QStringList OnlineGameRow::rengoSeatNames() const {
    if (!isRengo) return {};
    const QString unknown = QStringLiteral("?");
    // An empty seat still takes its place in the list, so a seat index stays valid for it.
    return {blackUsername, whiteUsername, black2Username.value_or(unknown), white2Username.value_or(unknown)};
}

// Applies the same board size limits as a game row. The komi column is not read here;
// OnlineGameService::joinOpenChallenge reads it from the table when it needs it.
OpenChallengeRow OpenChallengeRow::fromRow(const nlohmann::json& row) {
    const RowReader reader(row, "Açık oyun");
    OpenChallengeRow challenge;
    challenge.id = reader.requiredAsText("id");
    challenge.hostId = reader.requiredText("host_id");
    challenge.hostUsername = reader.requiredText("host_username");
    challenge.boardSize = readBoardSize(reader);
    challenge.isRanked = reader.flag("is_ranked");
    challenge.isMemoryMode = reader.flag("is_memory_mode");
    challenge.isVarkande = reader.flag("is_varkande");
    challenge.status = reader.requiredText("status");
    challenge.createdAt = reader.requiredTimestamp("created_at");
    return challenge;
}

}  // namespace kestrin

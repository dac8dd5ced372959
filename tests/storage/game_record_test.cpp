/*
 * Checks the stored record of a game through its whole life: made from settings or from an
 * imported SGF, copied with a new state, replayed as a game, and written to and read from JSON.
 * Fresh records start from aiGameSettings(), and stored ones from kRecordText, which tests parse
 * and then alter key by key. The JSON tests fix the key order, the exact text, the defaults and
 * the error messages, so a change to the file format shows up here. Reading is strict about
 * required keys and types but lets optional keys be absent or null.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/sgf_parser.h"
#include "core/sgf_writer.h"
#include "storage/game_record.h"
#include "storage/record_format_error.h"

namespace kestrin {
namespace {

using Json = nlohmann::ordered_json;

// A complete record file as the application writes it.
const char* const kRecordText =
    R"j({"id":"lq3x9k2a-1ab2c3","createdAt":"2026-03-01T14:05:09.000123",)j"
    R"j("updatedAt":"2026-03-01T15:30:00.654321","boardSize":13,"komi":6.5,)j"
    R"j("handicapStones":[[3,3],[9,9]],"opponent":"humanVsAi","aiLevel":4,"aiColor":"black",)j"
    R"j("mainTimeSeconds":600,"byoYomiSeconds":30,"byoYomiPeriods":3,"finished":true,)j"
    R"j("resultText":"Beyaz +Terk","sgf":"(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[13]KM[6.5];B[dd])",)j"
    R"j("blackName":"Yapay Zeka (7 kyu)","whiteName":"Ayşe","gameType":"teaching",)j"
    R"j("simulSessionId":"s-1","simulBoardNo":2,"tournamentPairingId":"p-9","computerEngine":null})j";

// The shared starting point for new records; tests override single fields afterwards. The handicap
// points and the 0.5 komi reappear in the SGF that startNew() writes, so changing them here
// changes the text expected there.
NewGameSettings aiGameSettings(StoneColor aiColor) {
    NewGameSettings settings;
    settings.aiColor = aiColor;
    settings.aiLevel = 4;
    settings.boardSize = 9;
    settings.byoYomiPeriods = 5;
    settings.byoYomiSeconds = 30;
    settings.handicap = {{2, 2}, {6, 6}};
    settings.komi = 0.5;
    settings.mainTimeSeconds = 300;
    settings.opponent = OpponentType::humanVsAi;
    settings.playerName = "Deniz";
    settings.aiRankLabel = "7 kyu";
    return settings;
}

// Reads digits as 0 to 9 and lowercase letters as 10 to 35, so "1a" is 1 * 36 + 10 = 46. Nothing
// is validated: callers must first make sure the text holds only those characters, as the id
// pattern does.
std::uint64_t fromBase36(const std::string& text) {
    std::uint64_t value = 0;
    for (char c : text) value = value * 36 + (c <= '9' ? c - '0' : c - 'a' + 10);
    return value;
}

TEST(GameRecordTest, StartNewNamesThePlayersByOpponentAndComputerColour) {
    struct Case {
        OpponentType opponent;
        StoneColor aiColor;
        const char* black;
        const char* white;
    };
    // The computer's name goes to the side given by aiColor, and the player's name to the other.
    // Between two people both names are fixed, and neither aiColor nor playerName has a say.
    const Case cases[] = {
        {OpponentType::humanVsAi, StoneColor::black, "Yapay Zeka (7 kyu)", "Deniz"},
        {OpponentType::humanVsAi, StoneColor::white, "Deniz", "Yapay Zeka (7 kyu)"},
        {OpponentType::humanVsHuman, StoneColor::white, "Siyah (Oyuncu)", "Beyaz (Oyuncu)"},
        {OpponentType::humanVsHuman, StoneColor::black, "Siyah (Oyuncu)", "Beyaz (Oyuncu)"},
    };
    for (const Case& c : cases) {
        NewGameSettings settings = aiGameSettings(c.aiColor);
        // Only the opponent changes, so the rows with two people still carry a computer level and
        // rank label, which must not leak into the names.
        settings.opponent = c.opponent;
        const GameRecord record = GameRecord::startNew(settings);
        EXPECT_EQ(record.blackName(), c.black);
        EXPECT_EQ(record.whiteName(), c.white);
    }
}

TEST(GameRecordTest, StartNewRecordsTheSetupAndAnEmptyGame) {
    NewGameSettings settings = aiGameSettings(StoneColor::white);
    settings.format = GameFormat::memory;
    settings.simulSessionId = "session-7";
    settings.simulBoardNo = 3;
    settings.tournamentPairingId = "pairing-2";
    const GameRecord record = GameRecord::startNew(settings);
    EXPECT_EQ(record.boardSize(), 9);
    EXPECT_EQ(record.komi(), 0.5);
    EXPECT_EQ(record.handicapStones(), settings.handicap);
    EXPECT_EQ(record.opponent(), OpponentType::humanVsAi);
    EXPECT_EQ(record.aiLevel(), 4);
    EXPECT_EQ(record.aiColor(), StoneColor::white);
    EXPECT_EQ(record.mainTimeSeconds(), 300);
    EXPECT_EQ(record.byoYomiSeconds(), 30);
    EXPECT_EQ(record.byoYomiPeriods(), 5);
    EXPECT_FALSE(record.finished());
    EXPECT_EQ(record.resultText(), std::nullopt);
    // SGF points are letters counted from a = 0, so the handicap stones {2, 2} and {6, 6} become
    // cc and gg, and HA holds their count.
    EXPECT_EQ(record.sgf(), "(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[9]KM[0.5]HA[2]AB[cc][gg])");
    EXPECT_EQ(record.gameType(), "memory");
    EXPECT_EQ(record.format(), GameFormat::memory);
    EXPECT_EQ(record.simulSessionId(), "session-7");
    EXPECT_EQ(record.simulBoardNo(), 3);
    EXPECT_EQ(record.tournamentPairingId(), "pairing-2");
    // Both times must be the same instant; two separate clock readings could differ by a few
    // microseconds.
    EXPECT_EQ(record.createdAt(), record.updatedAt());
}

TEST(GameRecordTest, IdsAreTimeInBase36ThenARandomPartAndUnique) {
    const std::regex idPattern("([0-9a-z]+)-([0-9a-z]+)");
    std::set<std::string> ids;
    // Many records made in a tight loop can fall close together in time, which puts the random
    // part of the id to the test as well.
    for (int i = 0; i < 500; ++i) {
        const GameRecord record = GameRecord::startNew(aiGameSettings(StoneColor::white));
        std::smatch parts;
        // This has to be an assertion that stops the test, because the decoding below relies on
        // the matched parts.
        ASSERT_TRUE(std::regex_match(record.id(), parts, idPattern)) << record.id();
        const auto micros = static_cast<std::int64_t>(fromBase36(parts[1]));
        // The time in the id may differ a little from createdAt, so a difference of up to 1000000
        // ticks is accepted.
        EXPECT_LE(std::abs(micros - record.createdAt().time_since_epoch().count()), 1000000);
        // The random part fits in 32 bits, which takes at most seven base-36 digits.
        EXPECT_LT(fromBase36(parts[2]), 1ull << 32);
        EXPECT_TRUE(GameRecord::isSafeId(record.id()));
        ids.insert(record.id());
    }
    EXPECT_EQ(ids.size(), 500u);
}

TEST(GameRecordTest, ImportedRecord) {
    GoGame game(13, 5.5, {{3, 3}});
    // With a handicap stone on the board White moves first, which is why the same move is W[jj] in
    // the text below: index 9 is j, as SGF letters do not skip i.
    game.playMove(9, 9);
    // The comment property is not part of the game object built above, so finding it again in
    // sgf() shows that the text is stored as given and not written anew from the game.
    const std::string sgf = "(;SZ[13]KM[5.5]AB[dd];W[jj]C[kept as read])";
    const GameRecord record = GameRecord::imported(game, sgf);
    EXPECT_EQ(record.boardSize(), 13);
    EXPECT_EQ(record.komi(), 5.5);
    EXPECT_EQ(record.handicapStones(), (std::vector<Point>{{3, 3}}));
    EXPECT_EQ(record.opponent(), OpponentType::humanVsHuman);
    // The computer's level and colour are filled with fixed values even though the opponent is
    // human, since the record has these fields in either case.
    EXPECT_EQ(record.aiLevel(), 5);
    EXPECT_EQ(record.aiColor(), StoneColor::white);
    // An imported game has no clock, so the three time settings add up to zero.
    EXPECT_EQ(record.mainTimeSeconds() + record.byoYomiSeconds() + record.byoYomiPeriods(), 0);
    EXPECT_TRUE(record.finished());
    // The result is a fixed label saying that the SGF was imported, and is not worked out from the
    // game.
    EXPECT_EQ(record.resultText(), "İçe aktarılan SGF");
    EXPECT_EQ(record.sgf(), sgf);
    EXPECT_EQ(record.blackName(), "Siyah (SGF)");
    EXPECT_EQ(record.whiteName(), "Beyaz (SGF)");
    EXPECT_EQ(record.gameType(), "Go");
    EXPECT_EQ(record.format(), GameFormat::standard);
    EXPECT_EQ(record.simulSessionId(), std::nullopt);
    EXPECT_EQ(record.simulBoardNo(), std::nullopt);
    EXPECT_EQ(record.tournamentPairingId(), std::nullopt);
}

TEST(GameRecordTest, CopyWithKeepsIdentityAndSettings) {
    const GameRecord original = GameRecord::fromJson(Json::parse(kRecordText));
    // An empty result means "keep the old one", not "clear it": the copy is unfinished again but
    // still carries the original result text. The finished flag and the SGF are replaced on every
    // copy.
    const GameRecord kept = original.copyWith(false, std::nullopt, "(;SZ[13];B[aa])");
    EXPECT_EQ(kept.id(), original.id());
    EXPECT_EQ(kept.createdAt(), original.createdAt());
    EXPECT_GT(kept.updatedAt(), original.updatedAt());
    EXPECT_FALSE(kept.finished());
    EXPECT_EQ(kept.resultText(), "Beyaz +Terk");
    EXPECT_EQ(kept.sgf(), "(;SZ[13];B[aa])");
    EXPECT_EQ(kept.blackName(), original.blackName());
    EXPECT_EQ(kept.handicapStones(), original.handicapStones());
    EXPECT_EQ(kept.simulBoardNo(), original.simulBoardNo());

    const GameRecord replaced = original.copyWith(true, "Siyah +Zaman", original.sgf());
    EXPECT_EQ(replaced.resultText(), "Siyah +Zaman");
    EXPECT_TRUE(replaced.finished());
}

TEST(GameRecordTest, ToGoGameReplaysTheSgf) {
    GoGame game(9, 7.0);
    game.playMove(4, 4);
    game.playMove(2, 2);
    // After one move each it is Black's turn, so Black resigns and White wins, which gives the
    // "Beyaz +Terk" expected below.
    game.resign();
    // The settings bring two handicap stones and a komi of 0.5, but the SGF put in by copyWith()
    // has neither. Equal boards therefore show that the game is rebuilt from the SGF and not from
    // the record's own setup fields.
    const GameRecord record =
        GameRecord::startNew(aiGameSettings(StoneColor::white)).copyWith(true, game.compactResultText(), SgfWriter::write(game));
    const GoGame loaded = record.toGoGame();
    EXPECT_EQ(loaded.board(), game.board());
    EXPECT_EQ(loaded.compactResultText(), "Beyaz +Terk");
    // Text that is not SGF surfaces as the parser's own exception, not as a record format error.
    EXPECT_THROW(record.copyWith(true, std::nullopt, "not sgf").toGoGame(), SgfParseException);
}

TEST(GameRecordTest, JsonTextRoundTripsExactlyInKeyOrder) {
    const GameRecord record = GameRecord::fromJson(Json::parse(kRecordText));
    // Json is an ordered type, so keys come out in the order they were inserted. Comparing the
    // dump with the source text therefore checks key order, number format and unescaped Turkish
    // letters all at once.
    EXPECT_EQ(record.toJson().dump(), kRecordText);
    EXPECT_EQ(GameRecord::fromJson(record.toJson()), record);
    EXPECT_EQ(record.handicapStones(), (std::vector<Point>{{3, 3}, {9, 9}}));
    EXPECT_EQ(record.format(), GameFormat::teaching);
}

TEST(GameRecordTest, FreshRecordsRoundTripInEveryFieldToTheMicrosecond) {
    const GameRecord imported = GameRecord::imported(GoGame(19, 6.5), "(;)");
    const GameRecord started = GameRecord::startNew(aiGameSettings(StoneColor::black));
    for (const GameRecord& record : {imported, started}) {
        const Json json = record.toJson();
        // The count is the same for both records although the imported one has several empty
        // optional fields: these are written as null, not left out.
        ASSERT_EQ(json.size(), 22u);
        // Going through text and not just a Json value shows that times and komi survive being
        // printed and parsed.
        EXPECT_EQ(GameRecord::fromJson(Json::parse(json.dump())), record);
    }
    // The order of keys in a written file. A new field has to be added here, to the count above
    // and to kRecordText.
    const std::vector<std::string> keys = {
        "id", "createdAt", "updatedAt", "boardSize", "komi", "handicapStones", "opponent",
        "aiLevel", "aiColor", "mainTimeSeconds", "byoYomiSeconds", "byoYomiPeriods", "finished",
        "resultText", "sgf", "blackName", "whiteName", "gameType", "simulSessionId",
        "simulBoardNo", "tournamentPairingId", "computerEngine"};
    const Json json = imported.toJson();
    std::vector<std::string> written;
    for (const auto& [key, value] : json.items()) written.push_back(key);
    EXPECT_EQ(written, keys);
    // Json is const here, and operator[] on a const object requires the key to exist, so these
    // lines also depend on null fields being written.
    EXPECT_TRUE(json["simulSessionId"].is_null());
    EXPECT_TRUE(json["tournamentPairingId"].is_null());
    EXPECT_TRUE(json["computerEngine"].is_null());
}

TEST(GameRecordTest, AnEngineOpponentIsNamedKeptAndCanBeReplacedByItsLevel) {
    NewGameSettings settings = aiGameSettings(StoneColor::black);
    // The engine's name takes the place of the level name for the computer's side, even though a
    // rank label is set as well.
    settings.computerEngine = ComputerEngineChoice{ComputerEngineChoice::Kind::external, "GNU Go", 3};
    const GameRecord record = GameRecord::startNew(settings);
    EXPECT_EQ(record.blackName(), "GNU Go");
    EXPECT_EQ(record.whiteName(), "Deniz");
    EXPECT_EQ(GameRecord::fromJson(Json::parse(record.toJson().dump())), record);
    EXPECT_EQ(record.toJson()["computerEngine"].dump(), R"({"kind":"external","name":"GNU Go","moveSeconds":3})");

    // The copy stays the same record under the same id: the engine is dropped and the computer's
    // name is rebuilt from the given rank label, while the human's name is left alone.
    const GameRecord fallback = record.withLevelOpponent("7 kyu");
    EXPECT_EQ(fallback.id(), record.id());
    EXPECT_EQ(fallback.computerEngine(), std::nullopt);
    EXPECT_EQ(fallback.blackName(), "Yapay Zeka (7 kyu)");
    EXPECT_EQ(fallback.whiteName(), "Deniz");

    // The settings still hold an engine, but a game between two people must not record one.
    settings.opponent = OpponentType::humanVsHuman;
    EXPECT_EQ(GameRecord::startNew(settings).computerEngine(), std::nullopt);
}

TEST(GameRecordTest, NullableKeysHaveTheirDefaults) {
    // Some keys are removed and others set to null, because both must lead to the same default.
    Json json = Json::parse(kRecordText);
    json.erase("blackName");
    json["whiteName"] = nullptr;
    json.erase("gameType");
    json.erase("tournamentPairingId");
    json.erase("computerEngine");  // files written before engines could be chosen
    json.erase("resultText");
    json.erase("simulSessionId");
    json["simulBoardNo"] = nullptr;
    const GameRecord record = GameRecord::fromJson(json);
    // These defaults are the bare colour names, distinct from those given to new games and to
    // imported ones.
    EXPECT_EQ(record.blackName(), "Siyah");
    EXPECT_EQ(record.whiteName(), "Beyaz");
    EXPECT_EQ(record.gameType(), "Go");
    EXPECT_EQ(record.format(), GameFormat::standard);
    EXPECT_EQ(record.tournamentPairingId(), std::nullopt);
    EXPECT_EQ(record.computerEngine(), std::nullopt);
    EXPECT_EQ(record.resultText(), std::nullopt);
    EXPECT_EQ(record.simulSessionId(), std::nullopt);
    EXPECT_EQ(record.simulBoardNo(), std::nullopt);
}

TEST(GameRecordTest, NumbersAreReadAsTheirKind) {
    Json json = Json::parse(kRecordText);
    // A whole number is accepted for komi but kept as a floating-point value, so it is written
    // back as 7.0.
    json["komi"] = 7;
    // A floating-point number with no fraction counts as an integer.
    json["simulBoardNo"] = 4.0;
    // Stone coordinates are read more loosely than other integers: 3.9 is cut to 3, while a
    // fraction in boardSize is an error in the next test.
    json["handicapStones"] = Json::parse("[[3.0, 15], [15, 3.9]]");
    // An unknown game type is not an error; format() falls back to the standard one.
    json["gameType"] = "unknown format";
    const GameRecord record = GameRecord::fromJson(json);
    EXPECT_EQ(record.komi(), 7.0);
    EXPECT_EQ(record.toJson()["komi"].dump(), "7.0");
    EXPECT_EQ(record.simulBoardNo(), 4);
    EXPECT_EQ(record.handicapStones(), (std::vector<Point>{{3, 15}, {15, 3}}));
    EXPECT_EQ(record.format(), GameFormat::standard);
}

TEST(GameRecordTest, MissingOrMistypedKeysAreRejectedWithTheirName) {
    const std::string kEngineTypeError =
        "\"computerEngine\" anahtarının türü yanlış (kind, name ve moveSeconds anahtarlı nesne bekleniyordu)";
    const std::string kEngineValueError = "\"computerEngine\" anahtarının değeri tanınmıyor";
    struct Case {
        const char* key;
        Json value;  // discarded: the key is removed
        std::string message;
    };
    // A discarded value marks removal because null is itself one of the tested inputs.
    const Json removed = Json::value_t::discarded;
    // Three kinds of error are told apart. A required key that is absent or null is missing, a
    // value of the wrong kind has the wrong type, and a well-typed value outside the accepted ones
    // is not recognised. Size decides too: a board size of 5000000000 does not fit a 32-bit
    // integer and is a type error, while 26 and 0 are value errors. In the same way, 1e12 for
    // moveSeconds is a type error and 0 a value error.
    const Case cases[] = {
        {"id", removed, "\"id\" anahtarı eksik"},
        {"id", nullptr, "\"id\" anahtarı eksik"},
        {"id", 12, "\"id\" anahtarının türü yanlış (metin bekleniyordu)"},
        {"id", "../../outside", "\"id\" anahtarının değeri tanınmıyor"},
        {"id", "", "\"id\" anahtarının değeri tanınmıyor"},
        {"createdAt", removed, "\"createdAt\" anahtarı eksik"},
        {"createdAt", "yesterday", "\"createdAt\" anahtarının türü yanlış (ISO-8601 tarih bekleniyordu)"},
        {"updatedAt", 1700000000, "\"updatedAt\" anahtarının türü yanlış (metin bekleniyordu)"},
        {"boardSize", "19", "\"boardSize\" anahtarının türü yanlış (tam sayı bekleniyordu)"},
        {"boardSize", 19.5, "\"boardSize\" anahtarının türü yanlış (tam sayı bekleniyordu)"},
        {"boardSize", 5000000000LL, "\"boardSize\" anahtarının türü yanlış (tam sayı bekleniyordu)"},
        {"boardSize", 26, "\"boardSize\" anahtarının değeri tanınmıyor"},
        {"boardSize", 0, "\"boardSize\" anahtarının değeri tanınmıyor"},
        {"komi", "6.5", "\"komi\" anahtarının türü yanlış (sayı bekleniyordu)"},
        {"handicapStones", removed, "\"handicapStones\" anahtarı eksik"},
        {"handicapStones", "[]", "\"handicapStones\" anahtarının türü yanlış (liste bekleniyordu)"},
        {"handicapStones", Json::parse("[[1]]"), "\"handicapStones\" anahtarının türü yanlış ([x, y] listesi bekleniyordu)"},
        {"handicapStones", Json::parse("[[1, \"a\"]]"), "\"handicapStones\" anahtarının türü yanlış (tam sayı bekleniyordu)"},
        {"opponent", "robot", "\"opponent\" anahtarının değeri tanınmıyor"},
        {"aiLevel", true, "\"aiLevel\" anahtarının türü yanlış (tam sayı bekleniyordu)"},
        {"aiColor", "red", "\"aiColor\" anahtarının değeri tanınmıyor"},
        {"mainTimeSeconds", removed, "\"mainTimeSeconds\" anahtarı eksik"},
        {"byoYomiSeconds", 1.5, "\"byoYomiSeconds\" anahtarının türü yanlış (tam sayı bekleniyordu)"},
        {"byoYomiPeriods", "3", "\"byoYomiPeriods\" anahtarının türü yanlış (tam sayı bekleniyordu)"},
        {"finished", "true", "\"finished\" anahtarının türü yanlış (doğru/yanlış değeri bekleniyordu)"},
        {"finished", removed, "\"finished\" anahtarı eksik"},
        {"resultText", 5, "\"resultText\" anahtarının türü yanlış (metin bekleniyordu)"},
        {"sgf", nullptr, "\"sgf\" anahtarı eksik"},
        {"blackName", Json::array(), "\"blackName\" anahtarının türü yanlış (metin bekleniyordu)"},
        {"whiteName", 1, "\"whiteName\" anahtarının türü yanlış (metin bekleniyordu)"},
        {"gameType", false, "\"gameType\" anahtarının türü yanlış (metin bekleniyordu)"},
        {"simulSessionId", 3, "\"simulSessionId\" anahtarının türü yanlış (metin bekleniyordu)"},
        {"simulBoardNo", "2", "\"simulBoardNo\" anahtarının türü yanlış (tam sayı bekleniyordu)"},
        {"tournamentPairingId", Json::object(), "\"tournamentPairingId\" anahtarının türü yanlış (metin bekleniyordu)"},
        {"computerEngine", "GNU Go", kEngineTypeError},
        {"computerEngine", Json::parse(R"({"kind":"strong","name":"Güçlü"})"), kEngineTypeError},
        {"computerEngine", Json::parse(R"({"kind":"strong","name":"Güçlü","moveSeconds":2.5})"), kEngineTypeError},
        {"computerEngine", Json::parse(R"({"kind":"script","name":"x","moveSeconds":5})"), kEngineValueError},
        {"computerEngine", Json::parse(R"({"kind":"external","name":"","moveSeconds":5})"), kEngineValueError},
        {"computerEngine", Json::parse(R"({"kind":"external","name":"x","moveSeconds":0})"), kEngineValueError},
        {"computerEngine", Json::parse(R"({"kind":"external","name":"x","moveSeconds":1e12})"), kEngineTypeError},
    };
    for (const Case& c : cases) {
        // Each case starts from a newly parsed valid record, so exactly one key is wrong and the
        // error must name it.
        Json json = Json::parse(kRecordText);
        if (c.value.is_discarded()) {
            json.erase(c.key);
        } else {
            json[c.key] = c.value;
        }
        // The exception is caught by hand because its text is checked as well as its type.
        try {
            GameRecord::fromJson(json);
            ADD_FAILURE() << "accepted " << c.key << " = " << c.value.dump();
        } catch (const RecordFormatException& e) {
            EXPECT_EQ(e.message(), c.message);
            // message() is the bare reason, and what() puts a general "record could not be read"
            // prefix before it.
            EXPECT_EQ(std::string(e.what()), "Kayıt okunamadı: " + c.message);
        }
    }
    // These are valid JSON, so parsing succeeds and the refusal has to come from fromJson(), with
    // the same exception type as for a bad key.
    for (const char* notAnObject : {"[]", "\"text\"", "42", "null"}) {
        EXPECT_THROW(GameRecord::fromJson(Json::parse(notAnObject)), RecordFormatException) << notAnObject;
    }
}

}  // namespace
}  // namespace kestrin

// What one online move costs the backend as the lobby grows. On the local backend emulator,
// L lobby clients each follow my games, public games and open challenges exactly as the lobby
// screen does (OnlineGameService's watches, one client and one websocket per user); two players,
// each with the lobby open beneath their game screen, play 50 moves of one public 19×19 game
// through watchGame and pushState, as the online game screen does. Per move it prints the REST
// requests the server answered, the row-visibility checks it made to deliver changes, the
// postgres_changes events it sent, and the median and 90th percentile time from the mover's
// write to the other player's callback. Run by bench/online_scale (which starts the emulator):
//   MORVELO_LOCAL_BACKEND=<state.json> online_scale_probe [L ...] [--think-ms N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "backend/emulator.h"
#include "backend/online_game_service.h"
#include "backend/supabase/realtime_channel.h"
#include "backend/supabase/supabase_client.h"
#include "backend/test_accounts.h"

using namespace kestrin;
using namespace kestrin::supabase;

namespace {

constexpr int kWarmupMoves = 10;
constexpr int kMoves = 50;
constexpr int kWaitMs = 60'000;

struct User {
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<OnlineGameService> games;
    QString id;
    QString name;
    QList<RealtimeChannel*> channels;
    int lobbyDeliveries = 0;  // lists handed to the lobby's callbacks
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "online_scale_probe: %s\n", what);
    std::exit(1);
}

// Serves the event loop until `done` holds. (QTest::qWaitFor sleeps 10 ms between its looks,
// which would show in the delivery times.)
template <typename Predicate>
void waitFor(Predicate done, const char* what) {
    if (done()) return;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    look.start(1);
    QTimer::singleShot(kWaitMs, &loop, [&] { loop.exit(1); });
    if (loop.exec() != 0) fail(what);
}

std::unique_ptr<User> signUp(const Emulator& emulator, const char* prefix) {
    auto user = std::make_unique<User>();
    user->client = std::make_unique<SupabaseClient>(emulator.url, emulator.publishableKey,
                                                    uniqueTestName(QStringLiteral("morvelo-online-scale")));
    const auto account = signUpTestAccount(*user->client, QString::fromLatin1(prefix));
    if (!account) fail("a sign-up failed");
    user->id = account->id;
    user->name = account->username;
    user->games = std::make_unique<OnlineGameService>(*user->client);
    return user;
}

// The lobby screen's three watches.
void openLobby(User& user) {
    auto counted = [&user](const auto&) { ++user.lobbyDeliveries; };
    user.channels << user.games->watchMyGames(counted) << user.games->watchPublicGames(counted)
                  << user.games->watchOpenChallenges(counted);
}

bool allSubscribed(const std::vector<std::unique_ptr<User>>& users) {
    return std::all_of(users.begin(), users.end(), [](const auto& user) {
        return std::all_of(user->channels.begin(), user->channels.end(),
                           [](RealtimeChannel* channel) { return channel->isSubscribed(); });
    });
}

json stats(Emulator& emulator) {
    const auto response = emulator.control("GET", "stats");
    if (!response || response->status != 200) fail("the emulator has no stats control");
    return json::parse(response->body.toStdString());
}

// Waits until the server has nothing more to say: its counters stand still for a second.
void settleServer(Emulator& emulator) {
    json last = stats(emulator);
    for (;;) {
        QTest::qWait(1000);
        json now = stats(emulator);
        if (now == last) return;
        last = std::move(now);
    }
}

// Black fills rows 3–4 from the left, white rows 15–14: no captures, every move legal (up to 76).
Point moveNumber(int n) {
    const int k = n / 2;
    return n % 2 == 0 ? Point{k % 19, 3 + k / 19} : Point{k % 19, 15 - k / 19};
}

double percentile(std::vector<double> samples, double q) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))];
}

// Serves the event loop for `ms` milliseconds.
void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void run(Emulator& emulator, int lobbySize, int thinkMs) {
    std::vector<std::unique_ptr<User>> users;
    users.push_back(signUp(emulator, "black"));
    users.push_back(signUp(emulator, "white"));
    for (int i = 0; i < lobbySize; ++i) users.push_back(signUp(emulator, "lobby"));
    for (auto& user : users) openLobby(*user);
    User& black = *users[0];
    User& white = *users[1];
    waitFor([&] { return allSubscribed(users); }, "the lobbies did not subscribe");

    const auto invited = settle(black.games->createInvite(19, white.id, white.name, {.forceMyColor = StoneColor::black}));
    if (!invited.value) fail("the invitation failed");
    const QString gameId = invited.value->id;
    if (!settle(white.games->respondToInvite(gameId, true)).value) fail("the acceptance failed");

    // Each player follows the game as the online game screen does; the time a move arrives is
    // taken in the callback itself.
    size_t seenMoves[2] = {0, 0};
    int receiver = -1;  // the player whose arrival of the move numbered `awaited` is timed
    size_t awaited = 0;
    QElapsedTimer clock;
    std::vector<double> deliveryMs;
    std::vector<double> writeMs;  // until the mover's write is answered
    User* players[2] = {&black, &white};
    for (int side = 0; side < 2; ++side) {
        players[side]->channels << players[side]->games->watchGame(gameId, [&, side](const OnlineGameRow& row) {
            const size_t moves = row.toGoGame().moves().size();
            if (side == receiver && moves == awaited && seenMoves[side] < awaited) {
                deliveryMs.push_back(clock.nsecsElapsed() / 1e6);
            }
            seenMoves[side] = std::max(seenMoves[side], moves);
        });
    }
    waitFor([&] { return allSubscribed(users); }, "the game channels did not subscribe");

    GoGame game(19, 6.5);
    auto play = [&](int n) {
        pause(thinkMs);
        const Point point = moveNumber(n);
        game.playMove(point.x, point.y);
        receiver = (n + 1) % 2;
        awaited = game.moves().size();
        const size_t delivered = deliveryMs.size();
        bool written = false;
        clock.start();
        players[n % 2]->games->pushState(gameId, false, game, game.currentPlayer(), std::nullopt)
            .then([&] {
                written = true;
                writeMs.push_back(clock.nsecsElapsed() / 1e6);
            })
            .onFailed([n] { fail(qPrintable(QStringLiteral("move %1 was refused").arg(n))); });
        waitFor([&] { return written && seenMoves[receiver] == game.moves().size(); }, "a move did not arrive");
        if (deliveryMs.size() != delivered + 1) fail("a move arrived twice");
    };
    // Warm-up moves (connections, caches, the emulator's compiled code), neither timed nor counted.
    for (int n = 0; n < kWarmupMoves; ++n) play(n);
    settleServer(emulator);
    emulator.control("POST", "stats/reset");
    deliveryMs.clear();
    writeMs.clear();
    int deliveriesBefore = 0;
    for (const auto& user : users) deliveriesBefore += user->lobbyDeliveries;
    for (int n = kWarmupMoves; n < kWarmupMoves + kMoves; ++n) play(n);
    settleServer(emulator);
    const json counted = stats(emulator);
    int deliveries = -deliveriesBefore;
    for (const auto& user : users) deliveries += user->lobbyDeliveries;

    std::printf("| %3d | %6.2f | %6.2f | %6.2f | %6.2f | %6.1f | %6.1f | %6.1f | %6.1f |\n", lobbySize,
                counted["rest_requests"].get<double>() / kMoves,
                counted["realtime_access_checks"].get<double>() / kMoves,
                counted["realtime_change_events"].get<double>() / kMoves, double(deliveries) / kMoves,
                percentile(deliveryMs, 0.5), percentile(deliveryMs, 0.9), percentile(deliveryMs, 0),
                percentile(writeMs, 0.5));
    std::fflush(stdout);

    for (auto& user : users) {
        for (RealtimeChannel* channel : user->channels) settle(channel->unsubscribe());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloBench"));
    QCoreApplication::setApplicationName(QStringLiteral("online-scale"));
    Emulator emulator;
    QString problem;
    if (!emulator.load(&problem)) fail(qPrintable(problem));
    // Arguments: lobby sizes, and optionally --think-ms N, the pause before each move (300 ms
    // by default; people do not answer faster, so the previous move's fan-out has settled).
    std::vector<int> sizes;
    int thinkMs = 300;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--think-ms") == 0 && i + 1 < argc) {
            thinkMs = std::atoi(argv[++i]);
        } else {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {1, 20, 100};
    std::printf("Pause before each move: %d ms.\n\n", thinkMs);
    std::printf("| L | REST requests / move | access checks / move | change events / move | "
                "lobby list deliveries / move | ms to the other player: median | p90 | min | "
                "ms until the write is answered: median |\n"
                "|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int lobbySize : sizes) run(emulator, lobbySize, thinkMs);
    return 0;
}

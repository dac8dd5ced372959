// Renders every screen to PNG, light and dark, for review:
//   morvelo_screenshots <output folder> [screen name ...]
// Each screen is created from a QML snippet with sample state and shown alone in the
// application window; files are named <screen>-light.png and <screen>-dark.png.
// A new screen adds one row to kScreens.
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QSize>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSettings>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

#include "app_environment.h"
#include "engines/external_engine.h"
#include "backend/profile_service.h"
#include "ui/screens/home_controller.h"
#include "ui/widgets/board_position.h"
#include "ui/widgets/go_board_widget.h"
#include "screenshot_games.h"

// References the statically linked Morvelo plugin, whose registration code the linker could
// otherwise leave out; without it the `import Morvelo` lines used below would find no module.
Q_IMPORT_QML_PLUGIN(MorveloPlugin)

namespace {

// One row of kScreens, filled either by position or by field name. By position each earlier field
// must be given first, so a row that wants only extraWaitMs writes nullptr, nullptr, 0, 0, 300, as
// my-games does. By name the fields must keep the order they have here, as C++20 demands, so
// moving a field means touching both kinds of row. The text pointers refer to string literals and
// need no freeing.
struct ScreenSample {
    // Serves as the name asked for on the command line, as the key looked up in kRootScreens, as
    // the start of both file names and as the prefix of error messages. It must be unique, or a
    // later row would overwrite the pictures of an earlier one, and should stay plain ASCII, since
    // it is read as Latin-1.
    const char* name;
    // Appended directly after two import lines, so further imports must open the snippet, as those
    // of MorveloScreenshots do. `Component.onCompleted` runs while the page is being created,
    // before it is on the stack; a Timer with interval 1 runs in the first wait after the page has
    // been shown. Pick the second when the sample state depends on the page being in the window.
    const char* qml;  // a snippet whose root item is the screen; QtQuick and Morvelo imported
    // Optional: a button (objectName) clicked once the screen is shown.
    const char* click = nullptr;
    // Optional: a GoBoardWidget (objectName) and the point the mouse rests on.
    const char* hoverBoard = nullptr;
    // Column and row handed to the board's pointCenter. They are read only when hoverBoard is set:
    // 0, 0 is a real point in tsumego-problem, while in my-games it merely fills the place before
    // extraWaitMs.
    int hoverX = 0;
    int hoverY = 0;
    // Optional: more time before the grab, for screens that compute something first. A
    // snippet whose root declares `property bool settled` is grabbed as soon as it sets it,
    // within this time.
    int extraWaitMs = 0;
    // Optional: a window of this size instead of the usual 900×720, for narrow layouts.
    QSize windowSize = {};
    // Optional: sample state that only C++ can give, set once the screen is shown.
    void (*prepare)(QQuickItem* page) = nullptr;
};

// The home screen's rating badge as a profile row from the backend would fill it.
void showSampleRating(QQuickItem* page) {
    // The controller comes through the page's QML property. A page without that property, or one
    // holding another type, gives null here and keeps the look it had.
    if (auto* home = page->property("controller").value<kestrin::HomeController*>())
        home->showProfile(kestrin::ProfileRow{QStringLiteral("sample"), QStringLiteral("Ayşe"), 1624, 37});
}

// Starts a variant game from a state document: a board of `size` with `black` and `white`
// stones, `extra` overriding any other key; the deck holds every card not named in `extra`.
#define VARKANDE_SAMPLE_JS                                                                         \
    "function varkandeDocument(size, black, white, extra) {\n"                                    \
    "  const cells = Array(size * size).fill(0)\n"                                                \
    "  for (const q of black) cells[q[0] + q[1] * size] = 1\n"                                     \
    "  for (const q of white) cells[q[0] + q[1] * size] = 2\n"                                     \
    "  const doc = { boardSize: size, komi: 6.5, cells: cells, currentPlayer: 1, capturesBlack: 0,\n" \
    "    capturesWhite: 0, koPoint: null, endReason: 0, winner: null, finalMargin: null, deck: [],\n" \
    "    discard: [], handBlack: [], handWhite: [], deckExhausted: false, pendingCard: null,\n"     \
    "    converted: false, convertRequests: [], shape: null }\n"                                   \
    "  const used = JSON.stringify(extra)\n"                                                      \
    "  for (let i = 1; i <= 35; ++i) { const id = 'vk' + (i < 10 ? '0' : '') + i\n"               \
    "    if (used.indexOf(id) < 0) doc.deck.push(id) }\n"                                          \
    "  const rest = doc.deck\n"                                                                   \
    "  Object.assign(doc, extra)\n"                                                               \
    "  if (extra.deck) doc.deck = extra.deck.concat(rest)\n"                                      \
    "  return doc }\n"                                                                            \
    "function varkandeSample(controller, size, black, white, extra) {\n"                          \
    "  controller.startFromDocument(JSON.stringify(varkandeDocument(size, black, white, extra))) }\n"

// The variant game of varkandeDocument as an online row between Ayşe (black) and Mert
// (white), shown as `viewer` sees it.
#define VARKANDE_ONLINE_SAMPLE_JS                                                                  \
    VARKANDE_SAMPLE_JS                                                                             \
    "function varkandeOnlineSample(controller, viewer, size, black, white, extra) {\n"           \
    "  const doc = varkandeDocument(size, black, white, extra)\n"                                \
    "  controller.preview(JSON.stringify({ id: 'g1', board_size: size, komi: 6.5,\n"             \
    "    black_user_id: 'u-ayse', white_user_id: 'u-mert', black_username: 'Ayşe',\n"           \
    "    white_username: 'Mert', inviter_id: 'u-ayse', status: 'active',\n"                     \
    "    sgf: '(;GM[1]FF[4]SZ[' + size + ']KM[6.5])', current_turn: doc.currentPlayer === 1 ? 'black' : 'white',\n" \
    "    updated_at: '2026-12-15T14:00:00', is_varkande: true, varkande_state: doc,\n"          \
    "    varkande_state_version: 12 }), viewer) }\n"

// A 13×13 variant position in the middle of a game, White to move.
#define VARKANDE_ONLINE_POSITION                                                                    \
    "13, [[3,3],[4,3],[9,9],[3,9],[2,4],[9,3],[10,4],[6,6],[0,0],[1,0],[2,0]],\n"                   \
    "  [[4,4],[5,4],[9,4],[10,3],[3,4],[8,9],[9,10],[7,6],[6,7]],\n"                                \
    "  { currentPlayer: 2, handWhite: ['vk33'], handBlack: ['vk24'], discard: ['vk02', 'vk34', 'vk20'], convertRequests: [1] }"

// Shows an online game between Ayşe (black) and Mert (white) on 13×13 as `viewer` sees it,
// `changes` overriding columns of the row, with a few chat messages.
#define ONLINE_SAMPLE_JS                                                                              \
    "function onlineSample(controller, viewer, changes) {\n"                                         \
    "  const moves = ['dd','jj','dj','jd','gg','cf','fc','kg','gk','ci','ic']\n"                      \
    "  let sgf = '(;GM[1]FF[4]SZ[13]KM[6.5]'\n"                                                       \
    "  moves.forEach((m, i) => sgf += (i % 2 ? ';W[' : ';B[') + m + ']')\n"                           \
    "  const row = Object.assign({ id: 'g1', board_size: 13, komi: 6.5, black_user_id: 'u-ayse',\n"   \
    "    white_user_id: 'u-mert', black_username: 'Ayşe', white_username: 'Mert', inviter_id: 'u-ayse',\n" \
    "    status: 'active', sgf: sgf + ')', current_turn: 'white', updated_at: '2026-12-15T14:00:00',\n" \
    "    is_ranked: true }, changes)\n"                                                               \
    "  const said = [['u-mert','Mert','İyi oyunlar!'], ['u-ayse','Ayşe','Sana da, kolay gelsin.'],\n"  \
    "    ['u-cem','Cem','Sağ alt köşe çok gergin, izlemesi keyifli.'], ['u-mert','Mert','Teşekkürler :)']]\n" \
    "  const messages = said.map((m, i) => ({ id: 'm' + i, user_id: m[0], username: m[1], content: m[2],\n" \
    "    created_at: '2026-12-15T14:0' + i + ':00' }))\n"                                            \
    "  controller.preview(JSON.stringify(row), viewer, JSON.stringify(messages)) }\n"

// Rengo rooms as "rengo_rooms" holds them: `room(id, size, status, seats, changes)` with seats
// as [black1, white1, black2, white2] names (null: empty; the user id is "u-" + the name in
// lower case), hosted by Ayşe; and requests for room r1.
#define RENGO_SAMPLE_JS                                                                               \
    "function room(id, size, status, seats, changes) {\n"                                            \
    "  const row = { id: id, host_id: 'u-ayşe', host_username: 'Ayşe', board_size: size, komi: 6.5,\n" \
    "    status: status, game_id: status === 'active' ? 'g-' + id : null,\n"                          \
    "    created_at: '2026-12-15T14:00:00', updated_at: new Date().toISOString() }\n"                 \
    "  ;['black1', 'white1', 'black2', 'white2'].forEach((seat, i) => {\n"                            \
    "    row[seat + '_user_id'] = seats[i] ? 'u-' + seats[i].toLowerCase() : null\n"                 \
    "    row[seat + '_username'] = seats[i] })\n"                                                     \
    "  return Object.assign(row, changes || {}) }\n"                                                  \
    "function request(id, name, status, room) {\n"                                                    \
    "  return { id: id, room_id: room || 'r1', user_id: 'u-' + name.toLowerCase(), username: name,\n" \
    "    status: status, created_at: '2026-12-15T14:0' + id.slice(-1) + ':00' } }\n"

// A tournament of Ayşe (the organizer), Mert, Cem and two computer participants on 13×13 in
// `status`, as `viewer` sees it: round 2 of 3 while active (Ayşe against a computer, Mert
// against Cem online, a bye), the standings after it when finished.
#define TOURNAMENT_SAMPLE_JS                                                                         \
    "function tournamentSample(controller, viewer, status) {\n"                                     \
    "  const at = '2026-12-15T14:00:00+00:00'\n"                                                    \
    "  const people = [['p1','u-ayse','Ayşe',1620], ['p2','u-mert','Mert',1540], ['p3','u-cem','Cem',1490],\n" \
    "    ['p4',null,'Yapay Zeka (5 kyu)',1400], ['p5',null,'Yapay Zeka (10 kyu)',1150]]\n"        \
    "  const participants = people.map(p => ({ id: p[0], tournament_id: 't1', user_id: p[1], username: p[2],\n" \
    "    is_ai: p[1] === null, ai_level: p[1] === null ? 5 : null, seed_rating: p[3], created_at: at }))\n" \
    "  const wins = status === 'finished' ? [3, 2, 1, 1, 0] : [1, 1, 1, 0, 0]\n"                   \
    "  const standings = people.map((p, i) => ({ participant_id: p[0], tournament_id: 't1', user_id: p[1],\n" \
    "    username: p[2], is_ai: p[1] === null, ai_level: null, seed_rating: p[3], wins: wins[i], byes: 0 }))\n" \
    "  const pairing = (id, a, b, game, state) => ({ id: id, tournament_id: 't1', round_no: 2,\n"   \
    "    participant1_id: a, participant2_id: b, online_game_id: game, status: state,\n"            \
    "    winner_participant_id: null, created_at: at, updated_at: at })\n"                          \
    "  const pairings = status === 'active' ? [pairing('r2b', 'p5', null, null, 'finished'),\n"      \
    "    pairing('r2a', 'p1', 'p4', null, 'pending'), pairing('r2c', 'p2', 'p3', 'g7', 'pending')] : []\n" \
    "  const tournament = { id: 't1', organizer_id: 'u-ayse', organizer_username: 'Ayşe', board_size: 13,\n" \
    "    komi: 6.5, status: status, round_count: status === 'joining' ? null : 3,\n"                \
    "    current_round: status === 'joining' ? 0 : status === 'active' ? 2 : 3, created_at: at, updated_at: at }\n" \
    "  controller.preview(JSON.stringify({ tournament: tournament,\n"                               \
    "    participants: status === 'joining' ? participants.slice(0, 4) : participants,\n"            \
    "    standings: status === 'joining' ? [] : standings, pairings: pairings }), viewer) }\n"

// Shows the lobby as Ayşe (u-ayse) sees it: people online, her invitations and games, open
// challenges, other people's games and a few chat lines.
#define LOBBY_SAMPLE_JS                                                                                 \
    "function lobbySample(controller) {\n"                                                               \
    "  const game = (id, changes) => Object.assign({ id: id, board_size: 19, komi: 6.5,\n"                \
    "    black_user_id: 'u-ayse', white_user_id: 'u-mert', black_username: 'Ayşe', white_username: 'Mert',\n" \
    "    inviter_id: 'u-ayse', status: 'active', sgf: '(;GM[1]FF[4]SZ[19]KM[6.5])', current_turn: 'black',\n" \
    "    updated_at: '2026-12-15T14:00:00' }, changes)\n"                                                \
    "  const other = (id, b, w, changes) => game(id, Object.assign({ black_user_id: 'u-' + b,\n"          \
    "    black_username: b, white_user_id: 'u-' + w, white_username: w, inviter_id: 'u-' + b }, changes))\n" \
    "  const said = [['u-mert','Mert','Herkese selam! 19×19 dereceli oynamak isteyen var mı?'],\n"         \
    "    ['u-zeynep','Zeynep','Ben birazdan açık oyun kuracağım, 9×9.'], ['u-ayse','Ayşe','Mert, davet gönderdim.'],\n" \
    "    ['u-mert','Mert','Gördüm, kabul ediyorum :)'], ['u-can','Can','Ece ile Fatih\\'in oyunu çok çekişmeli, izleyin.']]\n" \
    "  controller.preview(JSON.stringify({ viewerId: 'u-ayse',\n"                                        \
    "    users: [['u-ayse','Ayşe',1624], ['u-can','Can',1712], ['u-deniz','Deniz',1488], ['u-mert','Mert',1540],\n" \
    "      ['u-zeynep','Zeynep',1501]].map(u => ({ user_id: u[0], username: u[1], rating: u[2] })),\n"     \
    "    myGames: [game('g1', { status: 'invited', inviter_id: 'u-zeynep', white_user_id: 'u-zeynep',\n"    \
    "        white_username: 'Zeynep', is_ranked: true }),\n"                                               \
    "      game('g2', { board_size: 9, sgf: '(;GM[1]FF[4]SZ[9]KM[6.5])', status: 'invited', is_private: true }),\n" \
    "      game('g3', { white_user_id: 'u-can', white_username: 'Can', board_size: 13,\n"                 \
    "        sgf: '(;GM[1]FF[4]SZ[13]KM[6.5];B[dd];W[jj])' }),\n"                                           \
    "      game('g4', { current_turn: 'white', sgf: '(;GM[1]FF[4]SZ[19]KM[6.5];B[pd])', is_memory_mode: true })],\n" \
    "    challenges: [{ id: 'c1', host_id: 'u-zeynep', host_username: 'Zeynep', board_size: 9, komi: 6.5,\n" \
    "        status: 'open', created_at: '2026-12-15T14:05:00' },\n"                                       \
    "      { id: 'c2', host_id: 'u-ayse', host_username: 'Ayşe', board_size: 13, komi: 6.5, is_varkande: true,\n" \
    "        status: 'open', created_at: '2026-12-15T14:03:00' },\n"                                       \
    "      { id: 'c3', host_id: 'u-deniz', host_username: 'Deniz', board_size: 19, komi: 6.5, is_ranked: true,\n" \
    "        is_memory_mode: true, status: 'open', created_at: '2026-12-15T14:01:00' }],\n"               \
    "    publicGames: [other('p1', 'Ece', 'Fatih', { is_ranked: true }),\n"                                \
    "      other('p2', 'Deniz', 'Can', { board_size: 9, sgf: '(;GM[1]FF[4]SZ[9]KM[6.5])', status: 'finished',\n" \
    "        result_text: 'Beyaz +4.5 puan' }),\n"                                                          \
    "      other('p3', 'Gül', 'Hakan', { is_varkande: true, board_size: 13, sgf: '(;GM[1]FF[4]SZ[13]KM[6.5])' })],\n" \
    "    messages: said.map((m, i) => ({ id: 'm' + i, user_id: m[0], username: m[1], content: m[2],\n"     \
    "      created_at: '2026-12-15T14:1' + i + ':00' })) })) }\n"

// The item under `item` named `name`, for snippets that fill in a form.
#define FIND_BY_NAME_JS                                                                  \
    "function find(item, name) {\n"                                                       \
    "  if (item.objectName === name) return item\n"                                       \
    "  for (let i = 0; i < item.children.length; ++i) {\n"                                  \
    "    const found = find(item.children[i], name); if (found) return found }\n"           \
    "  return null }\n"

// A simul of Ayşe (black) on 13×13: online boards in every state and two computer boards, as
// `controller.preview` of the host screen takes them.
#define SIMUL_SAMPLE_JS                                                                                   \
    "function simulSample(controller) {\n"                                                               \
    "  const session = { id: 's1', host_id: 'u-ayse', host_username: 'Ayşe', board_size: 13, komi: 6.5,\n" \
    "    status: 'active', host_color: 'black', created_at: '2026-12-15T14:00:00' }\n"                     \
    "  const moves = ';B[dd];W[jj];B[dj];W[jd];B[gg]'\n"                                                  \
    "  const board = (no, name, changes) => Object.assign({ id: 'g' + no, board_size: 13, komi: 6.5,\n"    \
    "    black_user_id: 'u-ayse', white_user_id: 'u-' + no, black_username: 'Ayşe', white_username: name,\n" \
    "    inviter_id: 'u-ayse', status: 'active', sgf: '(;GM[1]FF[4]SZ[13]KM[6.5]' + moves + ';W[cf])',\n"  \
    "    current_turn: 'black', updated_at: '2026-12-15T14:00:00', simul_session_id: 's1', simul_board_no: no }, changes)\n" \
    "  const record = (no, level, finished, result) => ({ id: 'r' + no, createdAt: '2026-12-15T14:00:00',\n" \
    "    updatedAt: '2026-12-15T14:00:00', boardSize: 13, komi: 6.5, handicapStones: [], opponent: 'humanVsAi',\n" \
    "    aiLevel: level, aiColor: 'white', mainTimeSeconds: 0, byoYomiSeconds: 0, byoYomiPeriods: 0,\n"     \
    "    finished: finished, resultText: result, sgf: '(;GM[1]FF[4]SZ[13]KM[6.5]' + moves + ';W[kc])',\n"  \
    "    blackName: 'Ayşe', whiteName: 'Yapay Zeka', gameType: 'Go', simulSessionId: 's1', simulBoardNo: no,\n" \
    "    tournamentPairingId: null })\n"                                                                  \
    "  const boards = [board(1, 'Mert'), board(2, 'Cem', { status: 'declined' }),\n"                      \
    "    board(4, 'Deniz', { status: 'finished', result_text: 'Siyah +Terk' }), board(5, 'Ece', { status: 'invited',\n" \
    "    sgf: '(;GM[1]FF[4]SZ[13]KM[6.5])' }), board(6, 'Naz', { sgf: '(;GM[1]FF[4]SZ[13]KM[6.5]' + moves + ')',\n" \
    "    current_turn: 'white' })]\n"                                                                       \
    "  controller.preview(JSON.stringify(session), JSON.stringify(boards),\n"                              \
    "    JSON.stringify([record(3, 4, false, null), record(7, 7, true, 'Beyaz +Terk')]), 'u-ayse') }\n"

// The people in the lobby, as the simul screens' pickers take them.
#define SIMUL_USERS "[{\"user_id\":\"u-ayse\",\"username\":\"Ayşe\"},{\"user_id\":\"u-cem\",\"username\":\"cem_k\"}," \
                    "{\"user_id\":\"u-mert\",\"username\":\"Mert\"},{\"user_id\":\"u-naz\",\"username\":\"Naz\"}]"

// Rendered from top to bottom, each row twice. The _JS macros are string literals that the
// compiler joins to their neighbours: a snippet opens its root item, ends that line with \n and
// takes in the functions as methods of the root, so a macro must stand inside the braces and
// between complete QML lines. For example, "AuthScreen { id: p\n" followed by FIND_BY_NAME_JS
// gives the page a `find` that its timer can call. A row whose page declares `settled` must also
// set extraWaitMs as the upper limit, since with 0 the property is not looked at.
const ScreenSample kScreens[] = {
    {"splash", "LogoSplash {}"},
    {"login", "LoginScreen {}"},
    {"home", "HomeScreen { name: \"Ayşe Yılmaz\" }"},
    {"home-logout-dialog", "HomeScreen { name: \"Ayşe\" }", "logoutButton"},
    {.name = "home-rating", .qml = "HomeScreen { name: \"Ayşe Yılmaz\" }", .prepare = showSampleRating},
    {"auth-login", "AuthScreen {}"},
    {"auth-register",
     "AuthScreen { id: p; tabIndex: 1\n" FIND_BY_NAME_JS
     "  Timer { running: true; interval: 1; onTriggered: {\n"
     "    find(p, 'registerUsername').text = ' al '; find(p, 'registerEmail').text = 'ayse.example.org'\n"
     "    find(p, 'registerPassword').text = '12345'; find(p, 'registerButton').clicked() } } }"},
    {"auth-error",
     "AuthScreen { id: p\n" FIND_BY_NAME_JS
     "  Timer { running: true; interval: 1; onTriggered: {\n"
     "    find(p, 'loginUsername').text = 'ayse'; find(p, 'loginPassword').text = 'gizli-sifre'\n"
     "    find(p, 'loginButton').clicked() } } }"},
    {"auth-reset-dialog", "AuthScreen {}", "forgotPasswordButton"},
    {"demo-board",
     "DemoBoardScreen { boardSize: 13\n"
     "  Component.onCompleted: {\n"
     "    const black = [[3,3],[4,3],[9,9],[3,9],[2,4]]; const white = [[4,4],[5,4],[9,3],[10,3],[3,4]]\n"
     "    for (const p of black) controller.tapPoint(p[0], p[1])\n"
     "    controller.tool = 2; for (const p of white) controller.tapPoint(p[0], p[1])\n"
     "    controller.tool = 1 } }",
     nullptr, "board", 6, 6},
    {"settings", "SettingsScreen {}"},
    {"settings-engines",
     "SettingsScreen { id: p\n" FIND_BY_NAME_JS
     "  Timer { running: true; interval: 1; onTriggered: {\n"
     "    find(p, 'engineNameField').text = 'Leela Zero'; find(p, 'engineProgramField').text = 'leelaz'\n"
     "    find(p, 'addEngineButton').clicked()\n"
     "    const view = find(p, 'settingsScroll').contentItem; view.contentY = view.contentHeight - view.height } } }"},
    {"board-overlays",
     "import QtQuick.Controls\nimport QtQuick.Layouts\nimport MorveloScreenshots\n"
     "Page { header: AppBar { title: \"Tahta\" }\n"
     "  ColumnLayout { anchors.fill: parent; anchors.margins: 12\n"
     "    GoBoardWidget { objectName: \"board\"; Layout.fillWidth: true; Layout.fillHeight: true\n"
     "      showCoordinates: true; previewColor: 1; lastMoveIndex: 2 * 9 + 3; koPoint: 3 * 9 + 5\n"
     "      board: Fixtures.position([\".........\", \"..BW.....\", \"..BBW....\", \".BWWW.W..\",\n"
     "                                \"..BBWB...\", \"...BW....\", \"...BW....\", \"...BW....\", \"...BW....\"])\n"
     "      territory: Fixtures.position([\"BB.......\", \"BB.......\", \"B........\", \"B......WW\",\n"
     "                                    \"B......WW\", \"BB.....WW\", \"BBB....WW\", \"BBB....WW\", \"BBB....WW\"])\n"
     "      markers: ({ \"60\": \"#e53935\", \"16\": \"#43a047\" }) }\n"
     "    RowLayout { Layout.fillWidth: true\n"
     "      GokeWidget { color: 1; stonesLeft: 350; prisoners: 3; isTurn: true\n"
     "        highlightColor: AppTheme.colors.primary; textColor: AppTheme.colors.onSurface }\n"
     "      Item { Layout.fillWidth: true }\n"
     "      GokeWidget { color: 2; stonesLeft: 349; prisoners: 0\n"
     "        highlightColor: AppTheme.colors.primary; textColor: AppTheme.colors.onSurface } } } }",
     nullptr, "board", 7, 1},
    {"message-bar",
     "HomeScreen { name: \"Ali Veli Can\"\n"
     "  Timer { running: true; interval: 1\n"
     "    onTriggered: Navigation.showMessage(\"SGF kaydedildi: /home/ayse/Documents/morvelo-gosterim-1734250000000.sgf\") } }"},
    {"online-required-dialog",
     "import QtQuick.Controls\n"
     "Page { header: AppBar { title: \"Oyun Kur\" }\n"
     "  OnlineAccountRequiredDialog { id: d }\n"
     "  Button { objectName: \"open\"; anchors.centerIn: parent; text: \"Turnuva\"; onClicked: d.open() } }",
     "open"},
    {"tsumego-list", "TsumegoListScreen {}"},
    {"tsumego-problem", "TsumegoScreen { problemIndex: 2 }", nullptr, "board", 0, 0},
    {"tsumego-wrong",
     "TsumegoScreen { id: p; problemIndex: 0\n"
     "  Timer { running: true; interval: 1; onTriggered: p.controller.tapPoint(1, 1) } }"},
    {"tsumego-solved",
     "TsumegoScreen { id: p; problemIndex: 0\n"
     "  Timer { running: true; interval: 1; onTriggered: p.controller.tapPoint(2, 3) } }"},
    {"tsumego-ladder", "TsumegoScreen { category: 2 }"},
    {"tsumego-lifedeath", "TsumegoScreen { category: 1 }"},
    {"varkande-setup", "VarkandeSetupScreen {}"},
    {"varkande-game",
     "VarkandeGameScreen { id: p; boardSize: 13\n" VARKANDE_SAMPLE_JS
     "  Timer { running: true; interval: 1; onTriggered: {\n"
     "    varkandeSample(p.controller, 13, [[3,3],[4,3],[9,9],[3,9],[2,4],[9,3],[10,4],[6,6]],\n"
     "      [[4,4],[5,4],[9,4],[10,3],[3,4],[8,9],[9,10],[7,6]],\n"
     "      { pendingCard: 'vk22', handBlack: ['vk32'], handWhite: ['vk24', 'vk35'], discard: ['vk01', 'vk34'],\n"
     "        convertRequests: [2], capturesBlack: 2 })\n"
     "    p.controller.tapPoint(5, 4) } } }"},
    {"varkande-shape",
     "VarkandeGameScreen { id: p; boardSize: 9\n" VARKANDE_SAMPLE_JS
     "  Timer { running: true; interval: 1; onTriggered: {\n"
     "    varkandeSample(p.controller, 9, [[2,2],[6,6]], [[6,2],[2,6]], { pendingCard: 'vk15' })\n"
     "    p.controller.tapPoint(4, 3); p.controller.tapPoint(3, 4) } } }",
     nullptr, "board", 5, 4},
    {.name = "varkande-narrow",
     .qml = "VarkandeGameScreen { id: p; boardSize: 9\n" VARKANDE_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: {\n"
            "    varkandeSample(p.controller, 9, [[2,2],[6,6],[3,3]], [[6,2],[2,6]], { pendingCard: 'vk30', handWhite: ['vk33'] })\n"
            "    p.controller.tapPoint(6, 2) } } }",
     .windowSize = QSize(560, 780)},
    {"varkande-reveal",
     "VarkandeGameScreen { id: p; boardSize: 9\n" VARKANDE_SAMPLE_JS
     "  Timer { running: true; interval: 1; onTriggered: varkandeSample(p.controller, 9, [[2,2]], [[6,6]], { deck: ['vk35'] }) } }",
     "drawButton", nullptr, 0, 0, 900},
    {"varkande-reveal-shape",
     "VarkandeGameScreen { id: p; boardSize: 9\n" VARKANDE_SAMPLE_JS
     "  Timer { running: true; interval: 1; onTriggered: varkandeSample(p.controller, 9, [[2,2]], [[6,6]], { deck: ['vk25'] }) } }",
     "drawButton", nullptr, 0, 0, 900},
    {"varkande-converted",
     "VarkandeGameScreen { id: p; boardSize: 9\n" VARKANDE_SAMPLE_JS
     "  Timer { running: true; interval: 1; onTriggered: varkandeSample(p.controller, 9, [[2,2],[3,3]], [[6,6],[5,5]],\n"
     "    { converted: true, currentPlayer: 2 }) } }",
     nullptr, "board", 4, 4},
    {.name = "varkande-online-player",
     .qml = "VarkandeGameScreen { id: p\n" VARKANDE_ONLINE_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: varkandeOnlineSample(p.controller, 'u-mert', "
            VARKANDE_ONLINE_POSITION ") } }",
     .hoverBoard = "board", .hoverX = 6, .hoverY = 8},
    {.name = "varkande-online-waiting",
     .qml = "VarkandeGameScreen { id: p\n" VARKANDE_ONLINE_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: varkandeOnlineSample(p.controller, 'u-ayse', "
            VARKANDE_ONLINE_POSITION ") } }"},
    {.name = "varkande-online-spectator",
     .qml = "VarkandeGameScreen { id: p\n" VARKANDE_ONLINE_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: varkandeOnlineSample(p.controller, 'u-cem', "
            VARKANDE_ONLINE_POSITION ") } }"},
    {.name = "varkande-online-pending",
     .qml = "VarkandeGameScreen { id: p\n" VARKANDE_ONLINE_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: {\n"
            "    varkandeOnlineSample(p.controller, 'u-mert', " VARKANDE_ONLINE_POSITION ")\n"
            "    p.controller.toggleNormalMove(); p.controller.tapPoint(6, 8) } } }"},
    {"varkande-cards",
     "import QtQuick.Controls\n"
     "Page { header: AppBar { title: \"Kartlar\" }\n"
     "  Flow { anchors.fill: parent; anchors.margins: 12; spacing: 6\n"
     "    Repeater { model: ['vk01', 'vk02', 'vk25', 'vk22', 'vk30', 'vk29', 'vk32', 'vk20', 'vk34', 'vk24', 'vk35', '']\n"
     "      VarkandeCard { required property string modelData; width: 140; height: 179; cardId: modelData\n"
     "        look: modelData === '' ? VarkandeCard.Back : VarkandeCard.Face; drawerColor: 2 } }\n"
     "    Repeater { model: ['vk01', 'vk02', 'vk25', 'vk22', 'vk30', 'vk29', 'vk32', 'vk20', 'vk34', 'vk24', 'vk35']\n"
     "      VarkandeCard { required property string modelData; width: 60; height: 60; cardId: modelData\n"
     "        look: VarkandeCard.Badge; previewRotation: 90 } }\n"
     "    Repeater { model: ['vk01', 'vk02', 'vk25', 'vk22', 'vk30', 'vk29', 'vk32', 'vk20', 'vk34', 'vk24', 'vk35']\n"
     "      VarkandeCard { required property string modelData; width: 28; height: 28; cardId: modelData\n"
     "        look: VarkandeCard.KindDisc } } } }"},
    {"game-setup", "GameSetupScreen { name: \"Ayşe\" }"},
    {"new-game", "NewGameScreen { name: \"Ayşe\" }"},
    {"new-game-timed",
     "NewGameScreen { name: \"Ayşe\"\n"
     "  Component.onCompleted: { controller.boardSize = 13; controller.setHandicap(2); controller.timed = true\n"
     "    controller.againstComputer = false } }"},
    {"new-game-demo", "NewGameScreen { name: \"Ayşe\"; initialFormat: 2 }"},
    {"new-game-strong",
     "NewGameScreen { name: \"Ayşe\"\n"
     "  Component.onCompleted: { controller.boardSize = 9; controller.opponentEngine = 1\n"
     "    controller.setEngineMoveSeconds(10) } }"},
    {"my-games-empty", "MyGamesScreen {}"},
    {"my-games",
     "import MorveloScreenshots\n"
     "MyGamesScreen { id: p\n"
     "  Timer { running: true; interval: 60; onTriggered: Screenshots.storeSampleGames(p.controller) } }",
     nullptr, nullptr, 0, 0, 300},
    {"my-games-history",
     "import MorveloScreenshots\n"
     "MyGamesScreen { id: p\n"
     "  Timer { running: true; interval: 60; onTriggered: Screenshots.storeSampleGames(p.controller) }\n"
     "  Component.onCompleted: header.children[1].currentIndex = 1 }",
     nullptr, nullptr, 0, 0, 300},
    {"my-games-online", "MyGamesScreen { Component.onCompleted: header.children[1].currentIndex = 2 }"},
    {.name = "my-games-online-rows",
     .qml = "MyGamesScreen { id: p\n"
            "  function row(id, changes) { return Object.assign({ id: id, board_size: 19, komi: 6.5,\n"
            "    black_user_id: 'u-ayse', white_user_id: 'u-mert', black_username: 'Ayşe', white_username: 'Mert',\n"
            "    inviter_id: 'u-ayse', status: 'active', sgf: '(;GM[1]SZ[19])', current_turn: 'black',\n"
            "    updated_at: '2026-12-15T14:00:00' }, changes) }\n"
            "  Component.onCompleted: { header.children[1].currentIndex = 2\n"
            "    controller.previewOnline(JSON.stringify([\n"
            "      row('a', { status: 'invited', inviter_id: 'u-mert', is_ranked: true, updated_at: '2026-12-15T14:20:00' }),\n"
            "      row('b', { status: 'invited', white_user_id: 'u-cem', white_username: 'Cem', board_size: 9,\n"
            "                 sgf: '(;GM[1]SZ[9])', updated_at: '2026-12-15T14:10:00' }),\n"
            "      row('c', { black_user_id: 'u-zeynep', black_username: 'Zeynep', white_user_id: 'u-ayse',\n"
            "                 white_username: 'Ayşe', inviter_id: 'u-zeynep', simul_session_id: 's1', simul_board_no: 3,\n"
            "                 updated_at: '2026-12-15T13:40:00' }),\n"
            "      row('d', { status: 'invited', inviter_id: 'u-mert', is_varkande: true, board_size: 13,\n"
            "                 sgf: '(;GM[1]SZ[13])', updated_at: '2026-12-15T12:05:00' }),\n"
            "      row('e', { status: 'finished', result_text: 'Beyaz +Terk', is_ranked: true, updated_at: '2026-12-14T21:33:00' }),\n"
            "      row('f', { status: 'finished', result_text: 'Siyah +12.5 puan', is_rengo: true, black2_user_id: 'u-cem',\n"
            "                 black2_username: 'Cem', white2_user_id: 'u-deniz', white2_username: 'Deniz',\n"
            "                 updated_at: '2026-12-13T18:02:00' })]), 'u-ayse') } }",
     .windowSize = QSize(1100, 560)},
    {"my-games-delete-dialog",
     "import MorveloScreenshots\n"
     "MyGamesScreen { id: p\n"
     "  Timer { running: true; interval: 300; onTriggered: p.askToDelete(\"x\") } }",
     nullptr, nullptr, 0, 0, 300},
    {"local-game",
     "import MorveloScreenshots\n"
     "LocalGameScreen { id: p\n"
     "  setup: ({ boardSize: 13, komi: 6.5, handicap: [], opponent: \"humanVsHuman\", aiLevel: 5, aiColor: 2,\n"
     "           mainTimeSeconds: 1200, byoYomiSeconds: 30, byoYomiPeriods: 5, format: 0, playerName: \"Ayşe\" })\n"
     "  Timer { running: true; interval: 1; onTriggered: Screenshots.playSample(p.controller, 13) } }",
     nullptr, "board", 9, 9},
    {"local-game-over",
     "import MorveloScreenshots\n"
     "LocalGameScreen { id: p\n"
     "  setup: ({ boardSize: 9, komi: 6.5, handicap: [], opponent: \"humanVsHuman\", aiLevel: 5, aiColor: 2,\n"
     "           mainTimeSeconds: 0, byoYomiSeconds: 0, byoYomiPeriods: 0, format: 0, playerName: \"Ayşe\" })\n"
     "  Timer { running: true; interval: 1; onTriggered: { Screenshots.playSample(p.controller, 9); p.controller.pass(); p.controller.pass() } } }"},
    {"local-game-over-dead-stones",
     "import MorveloScreenshots\n"
     "LocalGameScreen { id: p; record: Screenshots.deadStonesSample()\n"
     "  Timer { running: true; interval: 1; onTriggered: p.controller.pass() }\n"
     "  readonly property bool settled: controller.moveCount === 2 && !controller.deadStones.busy }",
     nullptr, nullptr, 0, 0, 30000},
    {"local-game-teaching",
     "import MorveloScreenshots\n"
     "LocalGameScreen { id: p\n"
     "  setup: ({ boardSize: 9, komi: 6.5, handicap: [[6, 2], [2, 6]], opponent: \"humanVsAi\", aiLevel: 3, aiColor: 2,\n"
     "           mainTimeSeconds: 0, byoYomiSeconds: 0, byoYomiPeriods: 0, format: 1, playerName: \"Ayşe\" })\n"
     "  readonly property bool settled: controller.moveCount > 0 && !controller.thinking }",
     nullptr, nullptr, 0, 0, 10000},
    {"local-game-memory",
     "import MorveloScreenshots\n"
     "LocalGameScreen { id: p\n"
     "  setup: ({ boardSize: 9, komi: 6.5, handicap: [], opponent: \"humanVsHuman\", aiLevel: 5, aiColor: 2,\n"
     "           mainTimeSeconds: 0, byoYomiSeconds: 0, byoYomiPeriods: 0, format: 3, playerName: \"Ayşe\" })\n"
     "  Timer { running: true; interval: 1; onTriggered: Screenshots.playSample(p.controller, 9) } }"},
    {"local-game-sgf",
     "import MorveloScreenshots\n"
     "LocalGameScreen { id: p\n"
     "  setup: ({ boardSize: 9, komi: 7, handicap: [], opponent: \"humanVsHuman\", aiLevel: 5, aiColor: 2,\n"
     "           mainTimeSeconds: 0, byoYomiSeconds: 0, byoYomiPeriods: 0, format: 0, playerName: \"Ayşe\" })\n"
     "  Timer { running: true; interval: 1; onTriggered: Screenshots.playSample(p.controller, 9) } }",
     "sgfButton"},
    {"analysis",
     "import MorveloScreenshots\nAnalysisScreen { id: p; game: Screenshots.sampleGame(9) }"},
    {"analysis-done",
     "import MorveloScreenshots\nAnalysisScreen { id: p; game: Screenshots.sampleGame(9)\n"
     "  property bool settled: false\n"
     "  Component.onCompleted: controller.runAnalysis()\n"
     "  Timer { running: true; interval: 50; repeat: true\n"
     "    onTriggered: if (p.controller.analysed) { p.controller.selectMove(12); p.settled = true; stop() } } }",
     nullptr, nullptr, 0, 0, 20000},
    {"analysis-suggestions",
     "import MorveloScreenshots\nAnalysisScreen { id: p; game: Screenshots.sampleGame(9)\n"
     "  Component.onCompleted: controller.runAnalysis()\n"
     "  Timer { running: true; interval: 50; repeat: true\n"
     "    onTriggered: if (p.controller.analysed) { p.controller.selectMove(12); p.controller.toggleSuggestions(); stop() } }\n"
     "  readonly property bool settled: controller.suggestionsShown && controller.suggestionLegendVisible }",
     nullptr, nullptr, 0, 0, 20000},
    {"analysis-deep",
     "import MorveloScreenshots\nAnalysisScreen { id: p; game: Screenshots.sampleGame(9)\n"
     "  Component.onCompleted: controller.runDeepAnalysis()\n"
     "  readonly property bool settled: controller.deepAnalysed }",
     nullptr, nullptr, 0, 0, 60000},
    {"analysis-deep-move",
     "import MorveloScreenshots\nAnalysisScreen { id: p; game: Screenshots.sampleGame(9)\n"
     "  property bool settled: false\n"
     "  Component.onCompleted: controller.runDeepAnalysis()\n"
     "  Timer { running: true; interval: 50; repeat: true\n"
     "    onTriggered: if (p.controller.deepAnalysed) { p.controller.selectMove(16); p.settled = true; stop() } } }",
     nullptr, nullptr, 0, 0, 60000},
    {"analysis-deep-running",
     "import MorveloScreenshots\nAnalysisScreen { id: p; game: Screenshots.sampleGame(13)\n"
     "  Component.onCompleted: controller.runDeepAnalysis()\n"
     "  readonly property bool settled: controller.deepProgress > 0.1 }",
     nullptr, nullptr, 0, 0, 60000},
    {.name = "analysis-narrow",
     .qml = "import MorveloScreenshots\nAnalysisScreen { id: p; game: Screenshots.sampleGame(9)\n"
            "  property bool settled: false\n"
            "  Component.onCompleted: controller.runAnalysis()\n"
            "  Timer { running: true; interval: 50; repeat: true\n"
            "    onTriggered: if (p.controller.analysed) { p.controller.selectMove(12); p.settled = true; stop() } } }",
     .extraWaitMs = 20000,
     .windowSize = QSize(600, 780)},
    {.name = "local-game-narrow",
     .qml = "import MorveloScreenshots\n"
            "LocalGameScreen { id: p\n"
            "  setup: ({ boardSize: 19, komi: 6.5, handicap: [], opponent: \"humanVsAi\", aiLevel: 5, aiColor: 2,\n"
            "           mainTimeSeconds: 600, byoYomiSeconds: 30, byoYomiPeriods: 3, format: 0, playerName: \"Ayşe\" }) }",
     .windowSize = QSize(560, 760)},
    {.name = "local-game-small",
     .qml = "import MorveloScreenshots\n"
            "LocalGameScreen { id: p\n"
            "  setup: ({ boardSize: 19, komi: 6.5, handicap: [], opponent: \"humanVsHuman\", aiLevel: 5, aiColor: 2,\n"
            "           mainTimeSeconds: 0, byoYomiSeconds: 0, byoYomiPeriods: 0, format: 1, playerName: \"Ayşe\" })\n"
            "  Timer { running: true; interval: 1; onTriggered: { Screenshots.playSample(p.controller, 19); p.controller.pass() } } }",
     .windowSize = QSize(600, 520)},
    {"local-game-resign-dialog",
     "import MorveloScreenshots\n"
     "LocalGameScreen { id: p\n"
     "  setup: ({ boardSize: 9, komi: 6.5, handicap: [], opponent: \"humanVsHuman\", aiLevel: 5, aiColor: 2,\n"
     "           mainTimeSeconds: 0, byoYomiSeconds: 0, byoYomiPeriods: 0, format: 0, playerName: \"Ayşe\" }) }",
     "resignButton"},
    {.name = "online-game",
     .qml = "OnlineGameScreen { id: p; gameId: \"g1\"\n" ONLINE_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: onlineSample(p.controller, 'u-mert', {}) } }",
     .hoverBoard = "board", .hoverX = 9, .hoverY = 9,
     .windowSize = QSize(1100, 720)},
    {.name = "online-game-pending",
     .qml = "OnlineGameScreen { id: p; gameId: \"g1\"\n" ONLINE_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: {\n"
            "    onlineSample(p.controller, 'u-mert', {}); p.controller.tapPoint(10, 10) } } }",
     .windowSize = QSize(1100, 720)},
    {.name = "online-game-narrow-chat",
     .qml = "OnlineGameScreen { id: p; gameId: \"g1\"\n" ONLINE_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: onlineSample(p.controller, 'u-cem', { is_memory_mode: true }) } }",
     .click = "chatToggle",
     .windowSize = QSize(560, 760)},
    {.name = "rengo-rooms",
     .qml = "RengoRoomsScreen { id: p; followBackend: false\n" RENGO_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview(JSON.stringify([\n"
            "    room('r1', 19, 'forming', ['Ayşe', 'Mert', null, null]),\n"
            "    room('r2', 13, 'active', ['Deniz', 'Ece', 'Bora', 'Cem'], { host_id: 'u-deniz', host_username: 'Deniz' }),\n"
            "    room('r3', 9, 'forming', ['Zeynep', null, null, null], { host_id: 'u-zeynep', host_username: 'Zeynep' }),\n"
            "    room('r4', 19, 'forming', ['Kaan', 'Selin', null, null], { host_id: 'u-kaan', host_username: 'Kaan' }),\n"
            "    room('r5', 13, 'forming', [null, 'Okan', 'Cem', 'Ece'], { host_id: 'u-okan', host_username: 'Okan' }),\n"
            "    room('r6', 9, 'forming', ['Mert', 'Deniz', null, 'Bora'], { host_id: 'u-deniz', host_username: 'Deniz' })]),\n"
            "    JSON.stringify([request('q1', 'Ayşe', 'pending', 'r4'), request('q2', 'Ayşe', 'declined', 'r5')]), 'u-ayşe') } }"},
    {.name = "rengo-rooms-empty",
     .qml = "RengoRoomsScreen { id: p; followBackend: false\n"
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview('[]', '[]', 'u-ayşe') } }"},
    {.name = "rengo-create-dialog",
     .qml = "RengoRoomsScreen { id: p; followBackend: false\n"
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview('[]', '[]', 'u-ayşe') } }",
     .click = "createRoomButton"},
    {.name = "rengo-host",
     .qml = "RengoHostScreen { id: p; roomId: 'r1'; followBackend: false\n" RENGO_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview(\n"
            "    JSON.stringify(room('r1', 19, 'forming', ['Ayşe', 'Mert', null, null])),\n"
            "    JSON.stringify([request('q1', 'Mert', 'accepted'), request('q2', 'Deniz', 'pending'),\n"
            "      request('q3', 'Bora', 'pending'), request('q4', 'Cem', 'declined')]), 'u-ayşe') } }"},
    {.name = "rengo-host-full",
     .qml = "RengoHostScreen { id: p; roomId: 'r1'; followBackend: false\n" RENGO_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview(\n"
            "    JSON.stringify(room('r1', 13, 'forming', ['Ayşe', 'Mert', 'Deniz', 'Bora'])),\n"
            "    JSON.stringify([request('q5', 'Cem', 'pending')]), 'u-ayşe') } }"},
    {.name = "rengo-host-seated",
     .qml = "RengoHostScreen { id: p; roomId: 'r1'; followBackend: false\n" RENGO_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview(\n"
            "    JSON.stringify(room('r1', 19, 'forming', ['Ayşe', 'Mert', null, null])),\n"
            "    JSON.stringify([request('q1', 'Mert', 'accepted')]), 'u-mert') } }"},
    {.name = "rengo-host-absent",
     .qml = "RengoHostScreen { id: p; roomId: 'r1'; followBackend: false\n" RENGO_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview(\n"
            "    JSON.stringify(room('r1', 9, 'forming', ['Ayşe', null, null, null], { updated_at: '2026-12-15T14:00:00' })),\n"
            "    JSON.stringify([request('q2', 'Deniz', 'pending')]), 'u-deniz') } }"},
    {.name = "rengo-host-seat-dialog",
     .qml = "RengoHostScreen { id: p; roomId: 'r1'; followBackend: false\n" RENGO_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: { p.controller.preview(\n"
            "    JSON.stringify(room('r1', 19, 'forming', ['Ayşe', 'Mert', null, null])),\n"
            "    JSON.stringify([request('q2', 'Deniz', 'pending')]), 'u-ayşe'); p.controller.accept('q2') } } }"},
    {.name = "tournament-list",
     .qml = "TournamentListScreen { id: p\n"
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview(JSON.stringify([\n"
            "    { id: 't1', organizer_id: 'u-ayse', organizer_username: 'Ayşe', board_size: 13, komi: 6.5,\n"
            "      status: 'active', round_count: 3, current_round: 2, updated_at: '2026-12-15T14:00:00+00:00' },\n"
            "    { id: 't2', organizer_id: 'u-mert', organizer_username: 'Mert', board_size: 9, komi: 6.5,\n"
            "      status: 'joining', round_count: null, current_round: 0, updated_at: '2026-12-15T13:00:00+00:00' },\n"
            "    { id: 't3', organizer_id: 'u-ayse', organizer_username: 'Ayşe', board_size: 19, komi: 6.5,\n"
            "      status: 'finished', round_count: 2, current_round: 2, updated_at: '2026-12-14T18:00:00+00:00' }]),\n"
            "    JSON.stringify([{ id: 't2', organizer_id: 'u-mert', organizer_username: 'Mert', board_size: 9,\n"
            "      komi: 6.5, status: 'joining', round_count: null, current_round: 0,\n"
            "      updated_at: '2026-12-15T13:00:00+00:00', participant_count: 2 },\n"
            "    { id: 't4', organizer_id: 'u-cem', organizer_username: 'Cem', board_size: 19, komi: 6.5,\n"
            "      status: 'joining', round_count: null, current_round: 0,\n"
            "      updated_at: '2026-12-15T12:00:00+00:00', participant_count: 5 }])) } }"},
    {.name = "tournament-list-open",
     .qml = "TournamentListScreen { id: p\n" FIND_BY_NAME_JS
            "  Timer { running: true; interval: 1; onTriggered: find(p, 'tabs').currentIndex = 1 }\n"
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview('[]', JSON.stringify([\n"
            "    { id: 't4', organizer_id: 'u-cem', organizer_username: 'Cem', board_size: 19, komi: 6.5,\n"
            "      status: 'joining', round_count: null, current_round: 0,\n"
            "      updated_at: '2026-12-15T12:00:00+00:00', participant_count: 5 }])) } }"},
    {.name = "tournament-list-empty",
     .qml = "TournamentListScreen { id: p\n"
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview('[]', '[]') } }"},
    {.name = "tournament-setup", .qml = "TournamentSetupScreen {}"},
    {.name = "tournament-room-joining",
     .qml = "TournamentRoomScreen { id: p; tournamentId: 't1'\n" TOURNAMENT_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: tournamentSample(p.controller, 'u-ayse', 'joining') } }"},
    {.name = "tournament-room-joining-guest",
     .qml = "TournamentRoomScreen { id: p; tournamentId: 't1'\n" TOURNAMENT_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: tournamentSample(p.controller, 'u-cem', 'joining') } }"},
    {.name = "tournament-room-ai-dialog",
     .qml = "TournamentRoomScreen { id: p; tournamentId: 't1'\n" TOURNAMENT_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: tournamentSample(p.controller, 'u-ayse', 'joining') } }",
     .click = "addAiButton"},
    {.name = "tournament-room-active",
     .qml = "TournamentRoomScreen { id: p; tournamentId: 't1'\n" TOURNAMENT_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: tournamentSample(p.controller, 'u-ayse', 'active') } }",
     .extraWaitMs = 400,
     .windowSize = QSize(900, 1000)},
    {.name = "tournament-room-finished",
     .qml = "TournamentRoomScreen { id: p; tournamentId: 't1'\n" TOURNAMENT_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: tournamentSample(p.controller, 'u-mert', 'finished') } }"},
    {.name = "lobby",
     .qml = "LobbyChatScreen { id: p; name: \"Ayşe\"\n" LOBBY_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: lobbySample(p.controller) } }",
     .windowSize = QSize(1100, 720)},
    {.name = "lobby-narrow",
     .qml = "LobbyChatScreen { id: p; name: \"Ayşe\"\n" LOBBY_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: lobbySample(p.controller) } }",
     .windowSize = QSize(560, 760)},
    {.name = "lobby-invite-dialog",
     .qml = "LobbyChatScreen { id: p; name: \"Ayşe\"\n" LOBBY_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: { lobbySample(p.controller)\n"
            "    p.inviteUser(p.controller.onlineUsers[3]) } } }",
     .windowSize = QSize(1100, 720)},
    {.name = "lobby-challenge-dialog",
     .qml = "LobbyChatScreen { id: p; name: \"Ayşe\"\n" LOBBY_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: lobbySample(p.controller) } }",
     .click = "postChallengeButton",
     .windowSize = QSize(560, 760)},
    {.name = "simul-list",
     .qml = "SimulListScreen { id: p; name: \"Ayşe\"; preview: true\n"
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview(JSON.stringify([\n"
            "    { id: 's3', host_id: 'u', host_username: 'Ayşe', board_size: 13, komi: 6.5, status: 'active', host_color: 'black', created_at: '2026-12-15T14:00:00' },\n"
            "    { id: 's2', host_id: 'u', host_username: 'Ayşe', board_size: 9, komi: 6.5, status: 'active', host_color: 'white', created_at: '2026-12-14T20:00:00' },\n"
            "    { id: 's1', host_id: 'u', host_username: 'Ayşe', board_size: 19, komi: 6.5, status: 'finished', host_color: 'black', created_at: '2026-12-10T18:00:00' }]),\n"
            "    { s3: 7, s1: 4 }) } }"},
    {.name = "simul-list-empty",
     .qml = "SimulListScreen { id: p; name: \"Ayşe\"; preview: true\n"
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview('[]', {}) } }"},
    {.name = "simul-list-new-dialog",
     .qml = "SimulListScreen { id: p; name: \"Ayşe\"; preview: true\n"
            "  Component.onCompleted: p.controller.preview(JSON.stringify([\n"
            "    { id: 's3', host_id: 'u', host_username: 'Ayşe', board_size: 13, komi: 6.5, status: 'active', host_color: 'black', created_at: '2026-12-15T14:00:00' }]),\n"
            "    { s3: 7 }) }",
     .click = "newSessionButton"},
    {.name = "simul-setup",
     .qml = "SimulSetupScreen { name: \"Ayşe\"; previewUsers: '" SIMUL_USERS "' }"},
    {.name = "simul-setup-nobody",
     .qml = "SimulSetupScreen { name: \"Ayşe\"; previewUsers: '[]' }"},
    {.name = "simul-host",
     .qml = "SimulHostScreen { id: p; sessionId: \"s1\"; preview: true\n" SIMUL_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: simulSample(p.controller) } }",
     .windowSize = QSize(900, 760)},
    {.name = "simul-host-empty",
     .qml = "SimulHostScreen { id: p; sessionId: \"s1\"; preview: true\n"
            "  Timer { running: true; interval: 1; onTriggered: p.controller.preview(JSON.stringify({ id: 's1',\n"
            "    host_id: 'u-ayse', host_username: 'Ayşe', board_size: 9, komi: 6.5, status: 'active',\n"
            "    host_color: 'white', created_at: '2026-12-15T14:00:00' }), '[]', '[]', 'u-ayse') } }"},
    {.name = "simul-host-computer-dialog",
     .qml = "SimulHostScreen { id: p; sessionId: \"s1\"; preview: true\n" SIMUL_SAMPLE_JS
            "  Component.onCompleted: simulSample(p.controller) }",
     .click = "addComputerButton"},
    {.name = "simul-host-invite-sheet",
     .qml = "SimulHostScreen { id: p; sessionId: \"s1\"; preview: true\n" SIMUL_SAMPLE_JS
            "  Timer { running: true; interval: 1; onTriggered: { simulSample(p.controller); p.inviteSheet.open();\n"
            "    p.inviteSheet.picker.preview('" SIMUL_USERS "'); p.inviteSheet.picker.setChecked('u-naz', true) } } }"},
};

// Used for rows that leave windowSize out: a default QSize is -1 by -1, which isEmpty() reports as
// empty. The size is set again for every picture, so a narrow row such as varkande-narrow, 560 by
// 780, does not affect the next one.
constexpr QSize kWindowSize(900, 720);

// The screens at the bottom of the stack; every other one is shown pushed above another.
const QString kRootScreens[] = {"splash", "login", "home", "home-logout-dialog", "message-bar", "home-rating",
                                "auth-login", "auth-register", "auth-error", "auth-reset-dialog"};

// Builds positions from rows of "B", "W" and "." for the snippets.
class Fixtures : public QObject {
    Q_OBJECT
public:
    // Called from snippets with an array of strings, one for each board row from y = 0 on. The
    // number of rows decides the size of the square board, so nine strings give 9×9. In
    // board-overlays the second string "..BW....." puts Black at x = 2, y = 1 and White at x = 3,
    // y = 1. The same method builds the stones and the territory there, as both are just a colour
    // per point.
    Q_INVOKABLE kestrin::BoardPosition position(const QStringList& rows) const {
        kestrin::GoBoard board(static_cast<int>(rows.size()));
        for (int y = 0; y < rows.size(); ++y) {
            // Both limits matter: a row shorter than the board leaves its remaining points empty,
            // and characters beyond the board's width are ignored instead of being written outside
            // it.
            for (int x = 0; x < rows[y].size() && x < board.size(); ++x) {
                const QChar c = rows[y][x];
                // Only these two capital letters place a stone; a dot, or any other character,
                // leaves the point as the new board had it.
                if (c == u'B') board.setAt(x, y, kestrin::StoneColor::black);
                if (c == u'W') board.setAt(x, y, kestrin::StoneColor::white);
            }
        }
        return kestrin::BoardPosition(board);
    }
};

// Lets `ms` milliseconds pass while events are still handled. Snippet timers, animations,
// rendering and results queued from other threads all depend on the event loop, so a plain sleep
// would hold up the very work that is being waited for. Handlers of the page on show may therefore
// run inside this call.
void wait(int ms) {
    QEventLoop loop;
    // It fires only from within the loop started below, so the quit cannot come too early, even
    // for a very short time.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits `ms`, or, for a page that declares `settled`, until it is true (at most `ms`), then
// for the frame that shows it.
void waitUntilSettled(QObject* page, int ms) {
    // Rows that leave extraWaitMs at 0 skip this stage, even when the page declares `settled`;
    // such a row needs a limit as well as the property.
    if (ms == 0) return;
    // Properties declared in the snippet's root belong to that object's own meta-object, so they
    // can be looked up by name at run time; -1 means the page declares none.
    const int settled = page->metaObject()->indexOfProperty("settled");
    if (settled < 0) {
        // Without a signal from the page the whole time is spent, 300 ms for my-games, so a fixed
        // wait should be long enough but not longer: it is paid for both themes.
        wait(ms);
        return;
    }
    // Bounds the polling below. With extraWaitMs = 20000, a page that sets `settled` after 3
    // seconds is noticed at the next check, about 20 ms later, and the remaining 17 seconds are
    // saved. If the time runs out first, the loop simply ends and the page is grabbed in the state
    // it has reached; that is not counted as a failure.
    QElapsedTimer waited;
    waited.start();
    while (!page->metaObject()->property(settled).read(page).toBool() && waited.elapsed() < ms) wait(20);
    // Changing the property does not draw anything by itself; what goes with it reaches the screen
    // only with a later frame. The pause is taken after a timeout too, so the whole stage can last
    // a little over extraWaitMs plus 100 ms.
    wait(100);
}

// The palette that stands for a dark system theme. Only four roles are set; the others keep what a
// default QPalette holds. setColor without a group covers active, inactive and disabled alike, so
// these four do not depend on whether the window has the focus.
QPalette darkPalette() {
    QPalette palette;
    // 0x20 is 32 and 0xF0 is 240 of 255: text much lighter than its background, which is what
    // marks a palette as dark.
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    // Base is the background of input fields and lists, here 24, a little darker than the window's
    // 32.
    palette.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
    palette.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
    return palette;
}

// Finds the first item called `name` by going down the visual tree: an item itself, then each
// child with everything under it before the next child. If two items share a name, the one met
// first this way wins. It follows childItems(), not QObject children, so an item counts by where
// it is shown and not by who owns it, and a non-visual object such as a Timer is not met.
QQuickItem* findByName(QQuickItem* root, const char* name) {
    // `name` must not be null; both users check their field of the row before they call. A root
    // that matches is returned without looking further down.
    if (root->objectName() == QLatin1String(name)) return root;
    for (QQuickItem* child : root->childItems()) {
        // A hit is passed straight up through all levels, so the siblings after it are not
        // visited.
        if (QQuickItem* found = findByName(child, name)) return found;
    }
    // Nothing under this item matched. For the outermost call that means the page has no such
    // item, and the caller leaves out its click or hover.
    return nullptr;
}

// Makes the page look as if the mouse rested on one point of a board. Only a move event is sent to
// the window; the real pointer stays where it is, so the picture does not depend on its place on
// the desktop.
void restMouseOn(QQuickWindow* window, QQuickItem* page, const ScreenSample& sample) {
    // qobject_cast accepts null, so a name that is not found and an item that is not a
    // GoBoardWidget both end in the same early return.
    auto* board = qobject_cast<kestrin::GoBoardWidget*>(findByName(page, sample.hoverBoard));
    if (!board) return;
    // pointCenter answers in the board's own coordinates and mapToScene turns that into window
    // coordinates, adding the offsets of the header, margins and layouts around it. On the 13×13
    // board of demo-board, 6, 6 is the middle point. The board must have been laid out by now, or
    // the centre would be that of an item without its final size; the wait before this call sees
    // to that.
    const QPointF at = board->mapToScene(board->pointCenter(sample.hoverX, sample.hoverY));
    // The window is the receiver, so its local position and the scene position are the same point
    // and `at` stands for both; only the screen position needs converting. No button is named as
    // pressed, because a move with a button held would be a drag.
    QMouseEvent move(QEvent::MouseMove, at, at, window->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // Delivered before the call returns, which is why the event can live on the stack; a posted
    // event would have to be allocated. The window passes it on to the items under that point.
    QCoreApplication::sendEvent(window, &move);
}

}  // namespace

// Prepares temporary folders, opens the application window once and then shows every chosen screen
// in it twice. For each picture the order is: palette, page, stack, first wait, prepare, click,
// hover, second wait, optional long wait, grab. Later steps count on earlier ones, so a button
// exists and has its size before it is looked up. The result is 2 when no folder was given, 1 when
// the setup or any picture failed, and 0 otherwise.
int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    // Chosen before any QML that uses Qt Quick Controls is loaded; the style cannot be changed
    // after that. It is the one the application sets, so the pictures match it.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The first argument is the program itself. With `morvelo_screenshots out login home` args
    // becomes out, login, home; the first is the folder and the rest, in `wanted`, are screen
    // names.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: morvelo_screenshots <output folder> [screen ...]\n");
        // Kept apart from 1, so a script can tell a wrong call from a screen that failed.
        return 2;
    }
    const QDir outDir(args.first());
    // Creates missing parent folders too and accepts a folder that exists. Its result is not
    // looked at here: if the folder could not be made, each save below fails and is reported with
    // its file name.
    QDir().mkpath(outDir.path());
    // Empty when only the folder was given, which the loop reads as all screens.
    const QStringList wanted = args.mid(1);
    // Copied before the loop, since setPalette replaces the application's palette; every light
    // picture after a dark one goes back to this copy.
    const QPalette lightPalette = QGuiApplication::palette();

    // Screens that read documents see an empty, private folder; the preferences hold one
    // external engine besides GNU Go (found when installed).
    QTemporaryDir documents;
    // Each folder is removed with its contents when its object is destroyed at the end of main.
    // Both are declared before the QML engine and so outlive it, which keeps the files in place as
    // long as a page could still read them.
    QTemporaryDir preferences;
    // Affects only QSettings objects made after it, so it has to come before the one below and
    // before any page that reads preferences.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferences.path());
    {
        // The block ends the object's life here: its destructor writes pending changes, so the
        // engine list is stored before the first page asks for it.
        QSettings settings;
        // The arguments are separate strings, "-model" and its path being two of them, because the
        // engine is started with a list and no shell splits a command line.
        kestrin::ExternalEngineStore::save(
            settings, {{QStringLiteral("KataGo"), QStringLiteral("/opt/katago/katago"),
                        {QStringLiteral("gtp"), QStringLiteral("-model"), QStringLiteral("/opt/katago/kata1-b18c384.bin.gz"),
                         QStringLiteral("-config"), QStringLiteral("/opt/katago/gtp.cfg")},
                        false}});
    }
    // One engine serves all pages, so a singleton of the module, such as AppEnvironment, keeps its
    // state from one picture to the next; the pages themselves are created anew.
    QQmlApplicationEngine engine;
    // Modules are looked up in the resources under this path: `import Morvelo` leads to
    // qrc:/qt/qml/Morvelo.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // An ordinary local object: QML only refers to it, and it must exist for as long as snippets
    // may call it.
    Fixtures fixtures;
    // Has to come before the first snippet with `import MorveloScreenshots` is compiled. The last
    // string is the name snippets write, as in Fixtures.position(...). An instance registered this
    // way can serve one engine only, and this program has just one.
    qmlRegisterSingletonInstance("MorveloScreenshots", 1, 0, "Fixtures", &fixtures);
    kestrin::ScreenshotGames games;
    // Snippets know this object as Screenshots, not by its class name; a rename here must be
    // followed in kScreens.
    qmlRegisterSingletonInstance("MorveloScreenshots", 1, 0, "Screenshots", &games);
    // Importing the module once registers its types, so its singleton can be reached.
    QQmlComponent importer(&engine);
    // A throwaway document with the smallest root there is, QtObject from QtQml. It refers to no
    // files, so an empty base address is enough.
    importer.setData("import Morvelo\nimport QtQml\nQtObject {}", QUrl());
    // create() hands its object to the caller. Only the side effect of the import is wanted, so
    // the object goes at once; if creation failed, deleting null does nothing and the check below
    // ends the program.
    delete importer.create();
    // Looks the singleton up by module, version and QML name. When the import did not work, the
    // type id is -1 and the result is null. Otherwise the engine creates the singleton now if it
    // does not exist yet, and later pages get this same instance.
    auto* environment = engine.singletonInstance<kestrin::AppEnvironment*>(
        qmlTypeId("Morvelo", 1, 0, "AppEnvironment"));
    // Without the environment the documents folder could not be redirected to the temporary one,
    // so nothing is rendered at all.
    if (!environment) return 1;
    // Set before the window is loaded, because storeSampleGames writes real files below the folder
    // that the list screen names.
    environment->setDocumentsFolder(documents.path());

    // Loads the real application window with one function added. show() hides the message bar,
    // clears the old pages and puts the new one on the stack without transitions, so no picture
    // catches a page sliding in. For a page that is not a root screen an empty Item goes
    // underneath, which makes the stack two deep, as after moving there from another screen. The
    // address only has to lie in the module's folder, so that relative names resolve as they do
    // for the module's own files; the text itself comes from this literal.
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import Morvelo
KestrinApp {
    // A screen that is not a root screen sits on top of another one, as it does in use.
    function show(page, isRoot) {
        Navigation.messageBar.hide()
        Navigation.stack.clear(StackView.Immediate)
        if (!isRoot)
            Navigation.stack.push(base, {}, StackView.Immediate)
        Navigation.stack.push(page, {}, StackView.Immediate)
    }
    Component { id: base; Item {} }
})", QUrl(QStringLiteral("qrc:/qt/qml/Morvelo/ScreenshotHost.qml")));
    // value(0) gives null for an empty list, so a host document that did not load and a root that
    // is not a window are caught by the same check.
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;
    // Gives the window time to appear and to handle its first events, before the first show()
    // replaces the contents of its stack.
    wait(300);

    // Counts pages that could not be created and pictures that could not be saved. One failure
    // does not stop the run; the number only decides the exit code.
    int failures = 0;
    // The page shown last, which this function owns: StackView does not destroy an item that was
    // pushed as a finished object. It is deleted only after show() has put the next page in its
    // place, so the stack is not left holding an item that is gone. It is null for the first page,
    // and deleting null is allowed.
    QQuickItem* previous = nullptr;
    for (const ScreenSample& sample : kScreens) {
        const QString name = QString::fromLatin1(sample.name);
        // No names means every screen. A name must match the row's exactly, letter case included:
        // `home` selects that row alone and not home-rating. The table decides the order, whatever
        // order the names were given in.
        if (!wanted.isEmpty() && !wanted.contains(name)) continue;
        // Light comes first. The page is created again for dark, so a dialog opened, a text typed
        // or a stone played for the first picture is not there at the start of the second.
        for (const bool dark : {false, true}) {
            // Comes before the page is created, so the page starts out under the palette it is
            // pictured with. The window lives on through all pictures and sees the change as a
            // switch of theme.
            QGuiApplication::setPalette(dark ? darkPalette() : lightPalette);
            // A fresh component for each picture. It may go at the end of the round while the page
            // it made is still on show, since created objects do not depend on it.
            QQmlComponent component(&engine);
            component.setData(QByteArray("import QtQuick\nimport Morvelo\n") + sample.qml,
                              QUrl(QStringLiteral("qrc:/qt/qml/Morvelo/Screenshot.qml")));
            // Sized from the start, as pages that the stack creates are: a page whose width
            // still follows its implicit width would feed its scroll view's width back into it.
            window->resize(sample.windowSize.isEmpty() ? kWindowSize : sample.windowSize);
            // The initial properties are set before creation is completed and
            // Component.onCompleted runs, so snippets that compute something there already see a
            // size. Both numbers are read from the window after the resize above. The caller owns
            // the new object.
            auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
                {{QStringLiteral("width"), window->width()}, {QStringLiteral("height"), window->height()}}));
            // A mistake in a snippet, or a type or property renamed in the module, shows up here.
            if (!page) {
                std::fprintf(stderr, "%s: %s\n", sample.name, qPrintable(component.errorString()));
                ++failures;
                // Leaves only the theme loop: the same text would fail for dark as well, so the
                // screen counts as one failure and the next row follows. `previous` still points
                // to the page on the stack, which the next good page replaces.
                break;
            }
            // A bottom screen that is not listed there would be pictured above the empty item, as
            // if it had been reached from another one. `home` is in the list, `settings` is not.
            const bool isRoot = std::find(std::begin(kRootScreens), std::end(kRootScreens), name) !=
                                std::end(kRootScreens);
            // Calls the QML function by name. QWindow has a show() of its own; the two arguments
            // select the one declared in the host document. Its untyped parameters are QVariants,
            // so both values are passed as such, and a different argument type would find no
            // match. The call is direct and the stack is up to date when it returns, which the
            // deletion that follows relies on.
            QMetaObject::invokeMethod(window, "show", Q_ARG(QVariant, QVariant::fromValue(page)),
                                      Q_ARG(QVariant, isRoot));
            // Its dialogs go with it.
            delete previous;
            previous = page;
            // Snippet timers of 1 ms also fire in this wait, so the sample position or form is
            // filled in before the steps below look for buttons and points. A timer of 60 ms, as
            // in my-games, can fall after it and needs extraWaitMs.
            wait(60);  // laid out and drawn once
            // Runs after the snippet's own start-up and before the click, so state set from C++ is
            // the later word. Only home-rating has such a function.
            if (sample.prepare) sample.prepare(page);
            // Names a single button; a sample that needs more steps does them in its snippet, as
            // auth-register does through `find`.
            if (sample.click) {
                // Emits the button's clicked signal through the meta-object instead of sending
                // mouse events. Handlers connected to it run as for a real click, nothing lying
                // over the button can get in the way, and no pressed look ends up in the picture.
                // A name that is not on the page leaves the page as it is.
                if (QQuickItem* button = findByName(page, sample.click))
                    QMetaObject::invokeMethod(button, "clicked");
            }
            // Sent after the sample state is in place, so the board reacts to the position that
            // will be pictured and not to an empty one.
            if (sample.hoverBoard) restMouseOn(window, page, sample);
            // With the first wait this makes 330 ms for every picture, the least a row costs per
            // theme. The time is fixed: an animation made longer than this would be caught
            // halfway, so raise the two together.
            wait(270);  // the theme's cross-fade, the message bar's fade-in, dialogs opening
            // Adds the row's own time on top. my-games-delete-dialog opens its dialog from a 300
            // ms timer, close to the end of the 330 ms spent before this line; its extra 300 ms
            // let the dialog finish opening.
            waitUntilSettled(page, sample.extraWaitMs);
            // The row's name plus the theme: home gives home-light.png and home-dark.png in the
            // output folder. An existing file of that name is overwritten by the save.
            const QString file = outDir.filePath(name + (dark ? "-dark.png" : "-light.png"));
            // grabWindow() draws the scene and returns it as an image, so the window's frame and
            // whatever lies over it on the desktop are not included. save() picks PNG from the
            // file's ending and returns false for a null image as well as for a file it cannot
            // write, which puts both cases into one check.
            if (!window->grabWindow().save(file)) {
                std::fprintf(stderr, "%s: cannot write %s\n", sample.name, qPrintable(file));
                // The loop goes on, so after a failed light picture the dark one is still tried; a
                // screen can count twice here, unlike a page that could not be created.
                ++failures;
            }
        }
    }
    // A script needs to look only at the exit code; the lines on the error output say which
    // screens are concerned.
    return failures == 0 ? 0 : 1;
}

#include "screenshot_main.moc"

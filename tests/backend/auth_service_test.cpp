// The account service's pure parts: the translation of backend texts, the user-name rules
// checked before sign-up, profile rows read from the backend, and the behaviour without any
// backend client (a build that is not configured).
#include "backend/auth_service.h"
#include "backend/backend_client.h"
#include "backend/e2e_support.h"
#include "backend/profile_service.h"
#include "backend/supabase/auth_protocol.h"
#include "core/errors.h"

#include <QTest>

using namespace kestrin;

namespace {

// These three texts are shared by several tables and compared in full, so a change of wording in
// the service has to be repeated here.
const QString nameTaken = QStringLiteral("Bu kullanıcı adı zaten alınmış, farklı bir kullanıcı adı dene.");
const QString nameLength = QStringLiteral("Kullanıcı adı 3 ile 24 karakter arasında olmalı.");
const QString nameCharacters = QStringLiteral(
    "Kullanıcı adı görünmeyen ya da denetim karakterleri içeremez ve tek bir alfabeyle yazılmalı.");

}  // namespace

class AuthServiceTest : public QObject {
    Q_OBJECT

private slots:
    void translatesBackendTexts_data();
    void translatesBackendTexts();
    void translatesErrorsOfBothBodyForms_data();
    void translatesErrorsOfBothBodyForms();
    void checksUserNamesAsTheServerDoes_data();
    void checksUserNamesAsTheServerDoes();
    void readsProfileRowsStrictly();
    void withoutABackendOnlySignOutAndQueriesWork();
};

void AuthServiceTest::translatesBackendTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong password") << "Invalid login credentials" << "E-posta ya da şifre hatalı.";
    QTest::newRow("taken address") << "User already registered" << "Bu e-posta ile zaten bir hesap var.";
    QTest::newRow("taken name, by index")
        << "duplicate key value violates unique constraint \"profiles_username_lower_key\"" << nameTaken;
    // The generic database failure does not name its cause; it is read as a taken name.
    QTest::newRow("taken name, generic") << "Database error saving new user" << nameTaken;
    // The naming rules' fragments win over the generic sign-up failure that may wrap them.
    QTest::newRow("too long name") << "Database error saving new user: username_invalid_length" << nameLength;
    // The fragment is in upper case and followed by other words, yet it is found: matching ignores
    // case and looks anywhere in the text.
    QTest::newRow("bad characters") << "USERNAME_INVALID_CHARACTERS in name" << nameCharacters;
    QTest::newRow("short password") << "Password should be at least 6 characters." << "Şifre en az 6 karakter olmalı.";
    QTest::newRow("unconfirmed") << "Email not confirmed" << "E-postanı onaylaman gerekiyor — gelen kutunu kontrol et.";
    QTest::newRow("bad address") << "Unable to validate email address: invalid format" << "Geçerli bir e-posta adresi gir.";
    QTest::newRow("mail quota")
        << "email rate limit exceeded"
        << "Çok fazla hesap oluşturma denemesi yapıldı, e-posta gönderim sınırına takıldık. Biraz sonra tekrar dene "
           "ya da zaten kayıtlıysan \"Giriş Yap\" sekmesini kullan.";
    // Although matching ignores case, an unmatched text has to come back unchanged and not in a
    // lower-cased form used for the search.
    QTest::newRow("unknown text keeps its case")
        << "Password cannot be longer than 72 characters" << "Password cannot be longer than 72 characters";
    // Two known fragments occur in one text. The result follows the order of the translation
    // table, so reordering that table can change what users see.
    QTest::newRow("first row wins") << "Invalid login credentials; Email not confirmed" << "E-posta ya da şifre hatalı.";
}

void AuthServiceTest::translatesBackendTexts() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(AuthService::_friendlyMessage(text), expected);
}

// The auth service has answered in two forms: the current one (a text "code" and "message")
// and the legacy one ("msg", or a PostgreSQL error body for a failed trigger).
void AuthServiceTest::translatesErrorsOfBothBodyForms_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("current") << 400 << QByteArray(R"({"code":"invalid_credentials","message":"Invalid login credentials"})")
                             << "E-posta ya da şifre hatalı.";
    QTest::newRow("legacy") << 400
                            << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
                            << "E-posta ya da şifre hatalı.";
    QTest::newRow("legacy database error")
        << 500
        << QByteArray(R"({"code":"23505","message":"duplicate key value violates unique constraint \"profiles_username_lower_key\"","detail":"Key (lower(username))=(bob) already exists."})")
        << nameTaken;
    QTest::newRow("oauth style") << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Email not confirmed"})")
                                 << "E-postanı onaylaman gerekiyor — gelen kutunu kontrol et.";
}

// Runs the two steps a failed request goes through: the decoder picks the message out of whichever
// body form arrived, then that message is translated. The error code plays no part in the
// translation, so both forms must yield the same text.
void AuthServiceTest::translatesErrorsOfBothBodyForms() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const auto error = supabase::decodeAuthError(supabase::HttpResponse{status, {}, body});
    QCOMPARE(AuthService::_friendlyMessage(error.message()), expected);
}

void AuthServiceTest::checksUserNamesAsTheServerDoes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");  // empty: accepted
    QTest::newRow("plain") << "ayse" << "";
    // Seven characters are typed, but three remain after trimming, which is the lower limit. " al
    // " shows the opposite: four typed, two left, refused.
    QTest::newRow("trimmed to three") << "  ali  " << "";
    // Spaces inside the name are allowed and counted, which makes this four characters.
    QTest::newRow("inner space") << "al i" << "";
    QTest::newRow("Turkish letters") << "Çağrı_Öztürk" << "";
    QTest::newRow("digits and marks") << "go-player.19" << "";
    QTest::newRow("two letters") << " al " << nameLength;
    // The upper limit is inclusive. The decomposed row below tests the same edge: 23 letters, an e
    // and a combining accent are 25 code units, but they compose to 24 characters.
    QTest::newRow("24 letters") << QString(24, u'x') << "";
    QTest::newRow("25 letters") << QString(25, u'x') << nameLength;
    // A decomposed accent counts once after normalisation.
    QTest::newRow("decomposed accent") << QString(23, u'x') + QStringLiteral("e\u0301") << "";
    // This name and the next are eight characters long, so the length rule cannot be what refuses
    // them.
    QTest::newRow("zero-width space") << QStringLiteral("ali\u200Bveli") << nameCharacters;
    QTest::newRow("control character") << QStringLiteral("ali\u0007veli") << nameCharacters;
    // A byte order mark is not white space, so trimming does not remove it even at the very start
    // and the character rule has to catch it.
    QTest::newRow("byte order mark") << QStringLiteral("\uFEFFalive") << nameCharacters;
    // U+0430 looks just like a Latin a. The all-Cyrillic row after it is accepted, so the rule is
    // against mixing alphabets, not against any one of them.
    QTest::newRow("Cyrillic a among Latin") << QStringLiteral("b\u0430ba") << nameCharacters;
    QTest::newRow("all Cyrillic") << QStringLiteral("\u0431\u0430\u0431\u0430") << "";
}

void AuthServiceTest::checksUserNamesAsTheServerDoes() {
    QFETCH(QString, name);
    QFETCH(QString, problem);
    // usernameProblem() returns no value for an accepted name; mapping that to an empty string
    // lets one column hold both outcomes.
    QCOMPARE(AuthService::usernameProblem(name).value_or(QString()), problem);
}

void AuthServiceTest::readsProfileRowsStrictly() {
    // The extra "created_at" shows that unknown columns are ignored, so the table can gain columns
    // without breaking the reader.
    const auto row = ProfileRow::fromRow(
        nlohmann::json::parse(R"({"id":"u1","username":"ayse","rating":1623,"rated_games_played":14,"created_at":"x"})"));
    QCOMPARE(row.id, QStringLiteral("u1"));
    QCOMPARE(row.username, QStringLiteral("ayse"));
    QCOMPARE(row.rating, 1623);
    QCOMPARE(row.ratedGamesPlayed, 14);

    // Each text is valid JSON with a single defect, so the exception comes from fromRow() and not
    // from the parser. The numbers must be whole and fit an int: 1500.5 is refused instead of
    // rounded, and 99999999999 lies beyond the 32-bit maximum of 2147483647, where a plain
    // conversion would give a wrong rating.
    const char* broken[] = {
        R"({"id":7,"username":"ayse","rating":1500,"rated_games_played":0})",
        R"({"id":"u1","username":null,"rating":1500,"rated_games_played":0})",
        R"({"id":"u1","username":"ayse","rating":"1500","rated_games_played":0})",
        R"({"id":"u1","username":"ayse","rating":1500.5,"rated_games_played":0})",
        R"({"id":"u1","username":"ayse","rating":1500})",
        R"({"id":"u1","username":"ayse","rating":99999999999,"rated_games_played":0})",
        R"(["u1","ayse",1500,0])",
    };
    for (const char* text : broken) {
        QVERIFY_THROWS_EXCEPTION(supabase::ResponseFormatError, ProfileRow::fromRow(nlohmann::json::parse(text)));
    }
}

void AuthServiceTest::withoutABackendOnlySignOutAndQueriesWork() {
    // The test depends on no client existing yet in this process; nothing before it creates one.
    QVERIFY(!BackendClient::instance());
    // A plain build is not configured, so initialising creates nothing.
    AWAIT(initialized, AuthService::ensureInitialized());
    Q_UNUSED(initialized);
    QVERIFY(!BackendClient::instance());

    AuthService auth;
    QVERIFY(!auth.currentUser());
    QVERIFY(!auth.currentUsername());
    // With no client there is no session to end, so signing out completes normally and callers
    // need no special case for an unconfigured build.
    AWAIT(signedOut, auth.signOut());
    Q_UNUSED(signedOut);

    // Signing in, registering and resetting a password all give this one text. The inputs below
    // look valid, so the missing setup is the only thing to complain about.
    const QString notSetUp = QStringLiteral(
        "Hesap sistemi henüz kurulmadı. README.md dosyasının \"Running Morvelo online\" bölümündeki "
        "talimatları izleyerek Supabase proje bilgilerini ekle.");
    AWAIT_FAILURE(AppAuthException, signIn, auth.signIn("ayse", "secret"));
    QCOMPARE(signIn.message(), notSetUp);
    AWAIT_FAILURE(AppAuthException, registration, auth.registerAccount("a@b.c", "secret", "ayse"));
    QCOMPARE(registration.message(), notSetUp);
    AWAIT_FAILURE(AppAuthException, reset, auth.resetPassword("ayse"));
    QCOMPARE(reset.message(), notSetUp);
    // The profile service reports a missing sign-in instead of a missing setup, with the same
    // error type and text that a signed-out user gets on a configured build.
    AWAIT_FAILURE(StateError, profile, ProfileService().ensureMyProfile("ayse"));
    QCOMPARE(QString::fromUtf8(profile.what()), QStringLiteral("Profil için giriş yapmış olman gerekiyor."));
}

// Unlike the protocol tests, these wait for asynchronous results, so they need the application
// object that this main creates.
QTEST_GUILESS_MAIN(AuthServiceTest)
#include "auth_service_test.moc"

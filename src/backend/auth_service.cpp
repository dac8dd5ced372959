/*
 * Runs the account operations against the shared backend client and turns their failures into
 * texts for the user. Sign-in and password reset first ask the database for the e-mail address
 * behind a user name, then call the auth service with it; registration checks the name locally and
 * goes to the auth service directly. Each of these three passes its future through
 * translateFailures last, so that one place covers every earlier step. They report a missing
 * client through the returned future, never by throwing. The client has to be created by
 * ensureInitialized before they can succeed.
 */
#include "auth_service.h"

#include "backend_client.h"
#include "future_results.h"
#include "supabase/backend_error.h"
#include "supabase/postgrest_query.h"
#include "supabase/supabase_client.h"
#include "supabase_config.h"

#include <QChar>

#include <utility>

namespace kestrin {

namespace {

using supabase::SupabaseClient;

// These texts have to stay above friendlyRows. Objects in one source file are initialised from top
// to bottom, and the table copies some of them, so a text defined below it would be copied before
// it was constructed.
const QString notSetUpText = QStringLiteral(
    "Hesap sistemi henüz kurulmadı. README.md dosyasının \"Running Morvelo online\" bölümündeki "
    "talimatları izleyerek Supabase proje bilgilerini ekle.");
const QString unknownNameText = QStringLiteral("Kullanıcı adı ya da şifre hatalı.");
const QString signInUnavailableText = QStringLiteral("Giriş şu anda yapılamıyor. Lütfen tekrar dene.");
const QString resetUnavailableText = QStringLiteral("Şu anda işlem yapılamıyor. Lütfen tekrar dene.");
const QString registrationIncompleteText = QStringLiteral("Kayıt tamamlanamadı. Lütfen tekrar deneyin.");
const QString nameTakenText =
    QStringLiteral("Bu kullanıcı adı zaten alınmış, farklı bir kullanıcı adı dene.");
const QString nameLengthText = QStringLiteral("Kullanıcı adı 3 ile 24 karakter arasında olmalı.");
const QString nameCharactersText = QStringLiteral(
    "Kullanıcı adı görünmeyen ya da denetim karakterleri içeremez ve tek bir alfabeyle yazılmalı.");

// The fragment must be written in lower case, because _friendlyMessage searches a lower-cased
// message; a capital letter here would never match.
struct FriendlyRow {
    const char* fragment;
    QString message;
};

// In order: the first fragment contained wins. The user-name rule fragments come before the
// generic sign-up failure, which would otherwise claim them as a taken name.
const FriendlyRow friendlyRows[] = {
    {"invalid login credentials", QStringLiteral("E-posta ya da şifre hatalı.")},
    {"user already registered", QStringLiteral("Bu e-posta ile zaten bir hesap var.")},
    {"username_invalid_length", nameLengthText},
    {"username_invalid_characters", nameCharactersText},
    {"profiles_username_lower_key", nameTakenText},
    {"database error saving new user", nameTakenText},
    {"password should be at least", QStringLiteral("Şifre en az 6 karakter olmalı.")},
    {"email not confirmed", QStringLiteral("E-postanı onaylaman gerekiyor — gelen kutunu kontrol et.")},
    {"unable to validate email", QStringLiteral("Geçerli bir e-posta adresi gir.")},
    {"email rate limit exceeded",
     QStringLiteral("Çok fazla hesap oluşturma denemesi yapıldı, e-posta gönderim sınırına takıldık. "
                    "Biraz sonra tekrar dene ya da zaten kayıtlıysan \"Giriş Yap\" sekmesini kullan.")},
};

// Auth refusals become their friendly text; database refusals become `databaseText` when the
// operation names one. Everything else passes through.
template <typename T>
QFuture<T> translateFailures(QFuture<T> future, const QString& databaseText = {}) {
    // Each handler catches only its own exception type. An AppAuthException thrown earlier in the
    // chain, or by this handler, therefore passes the database handler below unchanged.
    auto translated = future.onFailed([](const supabase::AuthError& error) -> T {
        throw AppAuthException(AuthService::_friendlyMessage(error.message()));
    });
    if (databaseText.isEmpty()) {
        return translated;
    }
    return translated.onFailed([databaseText](const supabase::DatabaseError&) -> T {
        throw AppAuthException(databaseText);
    });
}

// The e-mail address of a user name, or none when no account has that name.
QFuture<std::optional<QString>> emailForUsername(SupabaseClient& client, const QString& username) {
    // The look-up ignores spaces around the name.
    return client
        .execute(supabase::PostgrestQuery::rpc("email_for_username",
                                               {{"p_username", username.trimmed().toStdString()}}))
        .then([](const nlohmann::json& result) -> std::optional<QString> {
            // Anything but a string, such as a JSON null, is read as empty text, and empty text
            // means that there is no such account.
            const QString email = result.is_string() ? supabase::stringOrEmpty(result) : QString();
            return email.isEmpty() ? std::nullopt : std::optional<QString>(email);
        });
}

// Other_Format covers zero-width characters such as U+200B, which would let two names look alike.
// An ordinary space is in none of these categories and is accepted inside a name.
bool isInvisibleOrControl(char32_t c) {
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

}  // namespace

// The UTF-8 copy is made from the member, as the parameter has already been moved from; this
// relies on _message being declared before _utf8. Keeping the copy lets what() return a pointer
// that stays valid as long as the exception does.
AppAuthException::AppAuthException(QString message)
    : _message(std::move(message)), _utf8(_message.toStdString()) {}

// An unconfigured build counts as success here. The client then stays null, and the operations
// that need it fail later in _requireConfigured.
QFuture<void> AuthService::ensureInitialized() {
    if (!SupabaseConfig::isConfigured()) {
        return QtFuture::makeReadyFuture();
    }
    return BackendClient::initialize(QUrl(SupabaseConfig::projectUrl()), SupabaseConfig::publishableKey());
}

std::optional<supabase::AuthUser> AuthService::currentUser() const {
    auto* client = BackendClient::instance();
    return client ? client->auth().currentUser() : std::nullopt;
}

std::optional<QString> AuthService::currentUsername() const {
    const auto user = currentUser();
    return user ? usernameOf(*user) : std::nullopt;
}

std::optional<QString> AuthService::usernameOf(const supabase::AuthUser& user) {
    const auto metadataName = user.userMetadata.find("username");
    if (metadataName != user.userMetadata.end() && metadataName->is_string()) {
        const QString name = supabase::stringOrEmpty(*metadataName);
        // Trimming only decides whether the name is blank; the stored name is returned with its
        // spaces.
        if (!name.trimmed().isEmpty()) {
            return name;
        }
    }
    if (user.email.isEmpty()) {
        return std::nullopt;
    }
    // With the at sign at index 3, the first three characters become the name.
    const auto at = user.email.indexOf(u'@');
    return at < 0 ? user.email : user.email.left(at);
}

void AuthService::_requireConfigured() {
    if (!BackendClient::instance()) {
        throw AppAuthException(notSetUpText);
    }
}

QFuture<void> AuthService::signIn(const QString& username, const QString& password) {
    // The check throws, but callers expect a future, so the exception is handed over as a failed
    // one.
    try {
        _requireConfigured();
    } catch (const AppAuthException& error) {
        return failedFuture<void>(error);
    }
    SupabaseClient* client = BackendClient::instance();
    // The password is captured by value because signIn returns before the look-up has finished.
    // Passing the client as context ties the step to its lifetime, so the raw pointer isn't used
    // after the client is destroyed. unwrap() flattens the future returned inside the
    // continuation, so the result completes only when the sign-in itself does.
    auto signedIn = emailForUsername(*client, username)
                        .then(client,
                              [client, password](const std::optional<QString>& email) {
                                  if (!email) {
                                      throw AppAuthException(unknownNameText);
                                  }
                                  return client->auth().signInWithPassword(*email, password);
                              })
                        .unwrap()
                        .then([](const supabase::AuthSession&) {});
    return translateFailures(signedIn, signInUnavailableText);
}

QFuture<bool> AuthService::registerAccount(const QString& email, const QString& password,
                                           const QString& username) {
    try {
        _requireConfigured();
        // Checking before signUp means that a refused name causes no request.
        if (const auto problem = usernameProblem(username)) {
            throw AppAuthException(*problem);
        }
    } catch (const AppAuthException& error) {
        return failedFuture<bool>(error);
    }
    auto registered = BackendClient::instance()
                          ->auth()
                          .signUp(email, password, {{"username", username.toStdString()}})
                          .then([](const supabase::SignUpResult& result) {
                              if (!result.user) {
                                  throw AppAuthException(registrationIncompleteText);
                              }
                              // An account without a session was created but isn't signed in yet.
                              return result.session.has_value();
                          });
    // No database text is given, so a DatabaseError reaches the caller as it is.
    return translateFailures(registered);
}

QFuture<void> AuthService::resetPassword(const QString& username) {
    try {
        _requireConfigured();
    } catch (const AppAuthException& error) {
        return failedFuture<void>(error);
    }
    SupabaseClient* client = BackendClient::instance();
    // Both outcomes of the look-up yield a QFuture<void>, so unwrap() gives the caller the same
    // kind of completion with or without a mail request.
    auto requested = emailForUsername(*client, username)
                         .then(client,
                               [client](const std::optional<QString>& email) {
                                   // An unknown name ends here, exactly like a known one would.
                                   return email ? client->auth().resetPasswordForEmail(*email)
                                                : QtFuture::makeReadyFuture();
                               })
                         .unwrap();
    return translateFailures(requested, resetUnavailableText);
}

QFuture<void> AuthService::signOut() {
    auto* client = BackendClient::instance();
    if (!client) {
        return QtFuture::makeReadyFuture();
    }
    // The session is already gone on this device when the server cannot be told; for the user
    // the sign-out has happened.
    return client->signOut().onFailed([](const supabase::BackendError&) {});
}

QString AuthService::_friendlyMessage(const QString& text) {
    const QString lowered = text.toLower();
    for (const auto& row : friendlyRows) {
        if (lowered.contains(QLatin1String(row.fragment))) {
            return row.message;
        }
    }
    // The original text is returned, not the lower-cased copy used for the search.
    return text;
}

std::optional<QString> AuthService::usernameProblem(const QString& username) {
    // Normalising first makes a letter and its combining accent count as one character where a
    // composed form exists, and UCS-4 makes a character outside the basic plane count as one
    // instead of two. A name of two letters and three surrounding spaces has size 2 and is
    // refused.
    const QList<uint> characters = username.trimmed().normalized(QString::NormalizationForm_C).toUcs4();
    if (characters.size() < 3 || characters.size() > 24) {
        return nameLengthText;
    }
    std::optional<QChar::Script> nameScript;
    for (const uint c : characters) {
        if (isInvisibleOrControl(c)) {
            return nameCharactersText;
        }
        const QChar::Script script = QChar::script(c);
        // Digits, underscores and spaces belong to the common script and combining marks often
        // inherit theirs, so they go with any alphabet. "ada_42" counts as purely Latin, and "123"
        // passes without a script being set.
        if (script == QChar::Script_Common || script == QChar::Script_Inherited) {
            continue;
        }
        // The first letter with a script of its own fixes the script for the rest, so a Cyrillic
        // letter after a Latin one is refused.
        if (nameScript && *nameScript != script) {
            return nameCharactersText;
        }
        nameScript = script;
    }
    return std::nullopt;
}

}  // namespace kestrin

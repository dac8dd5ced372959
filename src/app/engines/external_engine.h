#pragma once

#include <optional>

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace kestrin {

// An external Go engine that speaks GTP on its standard input and output: a program and its
// arguments, run directly (never through a shell), under the name the user gave it.
struct ExternalEngineConfig {
    QString name;
    QString program;
    QStringList arguments;
    // Found on this computer rather than added by the user (GNU Go); not stored.
    bool detected = false;

    friend bool operator==(const ExternalEngineConfig&, const ExternalEngineConfig&) = default;
};

// The external engines the user added, kept in the application's preferences, and GNU Go
// when it is installed.
class ExternalEngineStore {
public:
    static constexpr int kMaxNameLength = 60;
    static inline const QString kStrongEngineName = QStringLiteral("Güçlü");
    static inline const QString kGnuGoName = QStringLiteral("GNU Go");

    // The engines the user added, in the order added (entries without a name or program are
    // skipped).
    static QList<ExternalEngineConfig> load(QSettings& settings);
    static void save(QSettings& settings, const QList<ExternalEngineConfig>& engines);

    // GNU Go in GTP mode when its program is on the PATH or in one of `extraFolders`
    // (Debian installs it to /usr/games, which is not always on the PATH).
    static std::optional<ExternalEngineConfig> detectGnuGo(
        const QStringList& extraFolders = {QStringLiteral("/usr/games"), QStringLiteral("/usr/local/games")});

    // Every engine that can be chosen: the detected GNU Go first (unless the user added an
    // engine of that name), then the user's engines.
    static QList<ExternalEngineConfig> available(QSettings& settings);
    static std::optional<ExternalEngineConfig> find(QSettings& settings, const QString& name);

    // Why the engine cannot be added to `existing`, as a Turkish sentence, or none when it
    // can: a missing name or program, a name already in use (or the strong engine's), a
    // program that cannot be found.
    static std::optional<QString> validate(const ExternalEngineConfig& engine,
                                           const QList<ExternalEngineConfig>& existing);
    // The program as a path that can be run: a name without folder is looked up on the PATH.
    static QString resolveProgram(const QString& program);
    // Splits the arguments field as a command line is split (double quotes group words).
    static QStringList splitArguments(const QString& text);
    // The arguments as one line, quoted where a word holds a space or a quote.
    static QString joinArguments(const QStringList& arguments);
};

}  // namespace kestrin

// The offline identity: the nickname screen saving the local profile into a documents folder
// and the startup gate deciding between the nickname screen and the home screen.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include "app_environment.h"
#include "storage/profile_repository.h"
#include "ui/screens/login_controller.h"
#include "ui/screens/startup_gate_controller.h"

using namespace kestrin;
using Screen = StartupGateController::Screen;

namespace {

std::optional<Profile> storedProfile(const QString& folder) {
    return ProfileRepository(filesystemPath(folder)).load();
}

void saveProfile(const QString& folder, const std::string& name) {
    ProfileRepository(filesystemPath(folder)).save(Profile{name, currentTimestamp()});
}

// Starts a gate on `folder` and waits for its first decision.
std::unique_ptr<StartupGateController> startedGate(const QString& folder) {
    auto gate = std::make_unique<StartupGateController>();
    gate->setDocumentsFolder(folder);
    gate->start();
    if (!QTest::qWaitFor([&gate] { return gate->screen() != Screen::Splash; }, 5000))
        qWarning("the gate made no decision");
    return gate;
}

}  // namespace

class ProfileFlowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        _documents = std::make_unique<QTemporaryDir>();
        QVERIFY(_documents->isValid());
        _folder = _documents->filePath(QStringLiteral("kestrin"));
    }

    void blankNicknameIsRefusedAndNothingIsSaved() {
        LoginController login;
        login.setDocumentsFolder(_folder);
        QSignalSpy ready(&login, &LoginController::ready);
        login.submit(QStringLiteral("  \t "));
        QCOMPARE(login.errorText(), QStringLiteral("Bir takma ad gir"));
        QVERIFY(!login.busy());
        QTest::qWait(50);
        QCOMPARE(ready.count(), 0);
        QVERIFY(!QFile::exists(_folder + QStringLiteral("/profile.json")));
    }

    void nicknameIsTrimmedSavedAndHandedOn() {
        LoginController login;
        login.setDocumentsFolder(_folder);
        QSignalSpy ready(&login, &LoginController::ready);
        login.submit(QStringLiteral(" "));  // the validation text goes once a save starts
        QCOMPARE(login.errorText(), QStringLiteral("Bir takma ad gir"));
        login.submit(QStringLiteral("  Ayşe  Nur Çelik "));
        QVERIFY(login.busy());
        QTRY_COMPARE(ready.count(), 1);
        QVERIFY(!login.busy());
        QCOMPARE(login.errorText(), QString());
        QCOMPARE(ready.first().first().toString(), QStringLiteral("Ayşe  Nur Çelik"));
        const auto saved = storedProfile(_folder);
        QVERIFY(saved);
        QCOMPARE(saved->displayName, std::string("Ayşe  Nur Çelik"));
    }

    // A failed save keeps the screen with the failure under the field; nothing is lost.
    void failedSaveIsShownAndTheScreenStays() {
        QFile blocker(_folder);  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LoginController login;
        login.setDocumentsFolder(_folder);
        QSignalSpy ready(&login, &LoginController::ready);
        login.submit(QStringLiteral("Ayşe"));
        QTRY_VERIFY(!login.busy());
        QVERIFY2(login.errorText().startsWith(QStringLiteral("Takma ad kaydedilemedi: ")),
                 qPrintable(login.errorText()));
        QCOMPARE(ready.count(), 0);
    }

    // A screen closed while its save runs gets no callback (and does not crash).
    void resultForAClosedScreenIsDropped() {
        auto login = std::make_unique<LoginController>();
        login->setDocumentsFolder(_folder);
        login->submit(QStringLiteral("Ayşe"));
        login.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(storedProfile(_folder));
    }

    void gateWithoutProfileShowsTheNicknameScreen() {
        StartupGateController gate;
        gate.setDocumentsFolder(_folder);
        QCOMPARE(gate.screen(), Screen::Splash);
        gate.start();
        QCOMPARE(gate.screen(), Screen::Splash);  // decided off the interface thread
        QTRY_COMPARE(gate.screen(), Screen::Nickname);
    }

    void gateWithSavedProfileGreetsIt() {
        saveProfile(_folder, "Ayşe");
        const auto gate = startedGate(_folder);
        QCOMPARE(gate->screen(), Screen::Home);
        QCOMPARE(gate->displayName(), QStringLiteral("Ayşe"));
    }

    void corruptProfileShowsTheNicknameScreen() {
        QVERIFY(QDir().mkpath(_folder));
        QFile file(_folder + QStringLiteral("/profile.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"displayName\": 5");
        file.close();
        QCOMPARE(startedGate(_folder)->screen(), Screen::Nickname);
    }

    // Logging out forgets the profile held by the gate but keeps the file, so a restart
    // before a new nickname greets the old one again; a new nickname replaces it.
    void logoutAndRestart() {
        saveProfile(_folder, "Ayşe");
        auto gate = startedGate(_folder);
        gate->logout();
        QCOMPARE(gate->screen(), Screen::Nickname);
        QCOMPARE(gate->displayName(), QString());
        QCOMPARE(startedGate(_folder)->displayName(), QStringLiteral("Ayşe"));

        LoginController login;
        login.setDocumentsFolder(_folder);
        connect(&login, &LoginController::ready, gate.get(), &StartupGateController::acceptProfile);
        login.submit(QStringLiteral("Veli"));
        QTRY_COMPARE(gate->screen(), Screen::Home);
        QCOMPARE(gate->displayName(), QStringLiteral("Veli"));
        QCOMPARE(startedGate(_folder)->displayName(), QStringLiteral("Veli"));
    }

private:
    std::unique_ptr<QTemporaryDir> _documents;
    QString _folder;
};

QTEST_MAIN(ProfileFlowTest)
#include "profile_flow_test.moc"

/*
 * Builds the rows of both lists anew on each read, as variant maps for QML. The number in a row is
 * its way back: "category" is cast from the enum, and "index" is the position in
 * TsumegoRepository::problems(), so reordering that collection changes what an index opens.
 */
#include "ui/screens/tsumego_list_controller.h"

#include <QVariantMap>

#include "tsumego/tsumego_repository.h"

namespace kestrin {

namespace {

QString label(std::string_view text) {
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TsumegoListController::TsumegoListController(QObject* parent) : QObject(parent) {}

QVariantList TsumegoListController::trainingCategories() const {
    QVariantList chips;
    // The chips appear in the order written here.
    for (const TsumegoCategory category :
         {TsumegoCategory::capture, TsumegoCategory::ladder, TsumegoCategory::lifeAndDeath}) {
        chips << QVariantMap{{QStringLiteral("label"), label(tsumegoCategoryLabel(category))},
                             {QStringLiteral("category"), static_cast<int>(category)}};
    }
    return chips;
}

QVariantList TsumegoListController::problems() const {
    QVariantList rows;
    const auto& problems = TsumegoRepository::problems();
    for (int i = 0; i < static_cast<int>(problems.size()); ++i) {
        const TsumegoProblem& problem = problems[static_cast<size_t>(i)];
        // The second arg() replaces both %3 marks, so a size of 9 gives "9×9".
        const QString details = QStringLiteral("%1 · %2 · %3×%3")
                                    .arg(label(tsumegoCategoryLabel(problem.category)),
                                         label(tsumegoDifficultyLabel(problem.difficulty)))
                                    .arg(problem.boardSize);
        rows << QVariantMap{{QStringLiteral("title"), QString::fromStdString(problem.title)},
                            {QStringLiteral("details"), details},
                            {QStringLiteral("index"), i}};
    }
    return rows;
}

}  // namespace kestrin

#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// The problem list: the categories of generated problems and the built-in collection.
class TsumegoListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // { label, category } per chip: "Yakalama", "Merdiven", "Yaşam-Ölüm"; category is the
    // TsumegoCategory index the problem screen takes.
    Q_PROPERTY(QVariantList trainingCategories READ trainingCategories CONSTANT)
    // { title, details, index } per built-in problem, in the collection's order; details reads
    // "Yakalama · Başlangıç · 5×5".
    Q_PROPERTY(QVariantList problems READ problems CONSTANT)

public:
    explicit TsumegoListController(QObject* parent = nullptr);

    QVariantList trainingCategories() const;
    QVariantList problems() const;
};

}  // namespace kestrin

#include "PreferredModels.h"

namespace Parlo {

namespace {

QString withTag(const QString& name) {
    return name.contains(u':') ? name : name + QStringLiteral(":latest");
}

} // namespace

const QStringList& PreferredModels::names() {
    // "qwen2.5:1.5b" is the same model as the first entry under the runtime's short tag.
    static const QStringList list{
        QStringLiteral("qwen2.5:1.5b-instruct"), QStringLiteral("qwen2.5:1.5b"),
        QStringLiteral("llama3.2:1b"),           QStringLiteral("gemma2:2b"),
        QStringLiteral("llama3.2:3b"),           QStringLiteral("phi3.5"),
    };
    return list;
}

QString PreferredModels::firstInstalled(const QStringList& installed) {
    for (const QString& preferred : names()) {
        for (const QString& name : installed) {
            if (withTag(name) == withTag(preferred))
                return name;
        }
    }
    return {};
}

} // namespace Parlo

#include "WhisperModelCatalog.h"

#include <QStringList>
#include <algorithm>

namespace Parlo {

// Sizes and SHA-256 as the model repository's file pages and its LFS pointers state them, and
// as two independent download catalogs pin them.
const std::vector<WhisperModelCatalog::Model>& WhisperModelCatalog::models() {
    static const std::vector<Model> all = {
        {QStringLiteral("tiny.en"), QStringLiteral("tiny"), QStringLiteral("ggml-tiny.en.bin"),
         77'704'715, "921e4cf8686fdd993dcd081a5da5b6c365bfde1162e72b08d75ac75289920b1f"},
        {QStringLiteral("base.en"), QStringLiteral("base"), QStringLiteral("ggml-base.en.bin"),
         147'964'211, "a03779c86df3323075f5e796cb2ce5029f00ec8869eee3fdfb897afe36c6d002"},
        {QStringLiteral("small.en"), QStringLiteral("small"), QStringLiteral("ggml-small.en.bin"),
         487'614'201, "c6138d6d58ecc8322097e0f987c32f1be8bb0a18532a3f88f734d1bbf9c41e5d"},
        {QStringLiteral("large-v3-turbo-q5_0"), QStringLiteral("turbo"),
         QStringLiteral("ggml-large-v3-turbo-q5_0.bin"), 574'041'195,
         "394221709cd5ad1f40c46e6031ca61bce88931e6e088c188294c6d5a55ffa7e2"},
    };
    return all;
}

std::optional<WhisperModelCatalog::Model> WhisperModelCatalog::find(const QString& name) {
    const auto& all = models();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&](const Model& model) { return model.name == name; });
    return found == all.end() ? std::nullopt : std::optional(*found);
}

QString WhisperModelCatalog::host() {
    return QStringLiteral("huggingface.co");
}

QUrl WhisperModelCatalog::source() {
    return QUrl(QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/"));
}

// huggingface.co answers a file request with a redirect to its storage hosts, which change
// (cdn-lfs.hf.co, cas-bridge.xethub.hf.co, us.aws.cdn.hf.co…) but stay on its own domains.
QStringList WhisperModelCatalog::redirectDomains() {
    return {QStringLiteral("hf.co"), QStringLiteral("huggingface.co")};
}

} // namespace Parlo

/*
 * Loads a text language model with sphinxbase and writes it out again in binary, turning failures
 * into messages for the user.
 */
#include "LanguageModelConverter.h"

#include "PackFileWriter.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <sphinxbase/err.h>
#include <sphinxbase/logmath.h>
#include <sphinxbase/ngram_model.h>

namespace Parlo {

void LanguageModelConverter::toBinary(const QString& arpa, const QString& binary) {
    // Turns off sphinxbase's log output for the conversion.
    err_set_logfp(nullptr);
    logmath_t* logmath = logmath_init(1.0001, 0, 0);
    ngram_model_t* model =
        ngram_model_read(nullptr, QFile::encodeName(arpa).constData(), NGRAM_ARPA, logmath);
    if (!model) {
        logmath_free(logmath);
        throw ParloCore::ServiceError(QCoreApplication::translate(
            "LanguageModelConverter", "The language model of the language pack is damaged."));
    }
    // The model is released before the log table it was read with, and both before the result is
    // checked, so the throws below leak neither.
    const int written = ngram_model_write(model, QFile::encodeName(binary).constData(), NGRAM_BIN);
    ngram_model_free(model);
    logmath_free(logmath);
    // Success needs both a zero result and a file on disk. If the space check finds enough room,
    // the general message follows.
    if (written != 0 || !QFileInfo(binary).isFile()) {
        // The writer does not say why; a nearly full disk is by far the likeliest reason.
        PackFileWriter::requireFreeSpace(QFileInfo(binary).absolutePath(), QFileInfo(arpa).size());
        throw ParloCore::ServiceError(QCoreApplication::translate(
            "LanguageModelConverter", "Couldn't convert the language model of the language pack."));
    }
}

} // namespace Parlo

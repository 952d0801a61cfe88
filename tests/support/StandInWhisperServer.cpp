/*
 * Plays canned transcriptions through a FakeModelRuntime. The constructors decide which routes
 * exist, but uploads on either transcription route end in answer(), which parses the form, records
 * it, picks an Answer and builds the JSON response. The WAV's sample count is tried first, then
 * the queue, then the fallback, so a test sets its answers before it uploads.
 */
#include "StandInWhisperServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>

namespace ParloTesting {

namespace {

// The value of `name="…"` in a Content-Disposition header.
QByteArray dispositionName(const QByteArray& headers) {
    // `filename="` contains this marker too, so the lookup relies on the field's name coming
    // first: `name="file"; filename="a.wav"` gives "file".
    const QByteArray marker = "name=\"";
    const qsizetype start = headers.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype from = start + marker.size();
    return headers.mid(from, headers.indexOf('"', from) - from);
}

StandInWhisperServer::Upload parseForm(const FakeModelRuntime::Request& request) {
    StandInWhisperServer::Upload upload;
    upload.path = request.path;
    upload.arrivedAt = std::chrono::steady_clock::now();
    const QByteArray contentType = request.headers.value("content-type");
    const qsizetype at = contentType.indexOf("boundary=");
    // Without a boundary the upload keeps just its path and arrival time, and is still recorded
    // and answered.
    if (at < 0)
        return upload;
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype position = request.body.indexOf(delimiter);
    while (position >= 0) {
        const qsizetype headersStart = position + delimiter.size() + 2; // after CRLF
        const qsizetype headersEnd = request.body.indexOf("\r\n\r\n", headersStart);
        // The line break before a delimiter belongs to the delimiter, not to the part's body, so
        // the search includes it.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, headersStart);
        // After the closing delimiter no further one follows, so this also ends the loop for a
        // complete form.
        if (headersEnd < 0 || next < 0)
            break;
        const QByteArray headers = request.body.mid(headersStart, headersEnd - headersStart);
        // The blank line takes 4 bytes: with headersEnd at 100 and next at 150, the body is the 46
        // bytes from 104.
        const QByteArray body = request.body.mid(headersEnd + 4, next - headersEnd - 4);
        const QByteArray name = dispositionName(headers);
        if (name == "file")
            upload.wav = body;
        else
            upload.fields.insert(name, body);
        // Skips the line break, so that position is again at the start of a delimiter.
        position = next + 2;
    }
    return upload;
}

} // namespace

StandInWhisperServer::StandInWhisperServer(Flavour flavour, QString model) {
    const auto respond = [this](const FakeModelRuntime::Request& request) {
        return answer(request);
    };
    if (flavour == Flavour::openAi) {
        runtime_.respondWith("POST", "/v1/audio/transcriptions", respond);
        const QJsonObject models{
            {QStringLiteral("object"), QStringLiteral("list")},
            {QStringLiteral("data"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), model},
                                    {QStringLiteral("object"), QStringLiteral("model")}}}},
        };
        runtime_.respond("GET", "/v1/models", {200, QJsonDocument(models).toJson()});
    } else {
        serveWhisperCpp();
    }
}

StandInWhisperServer::StandInWhisperServer(FakeModelRuntime::ListeningSocket socket)
    : runtime_(socket) {
    serveWhisperCpp();
    runtime_.respond("GET", "/health", {200, R"({"status":"ok"})"});
    runtime_.respond("GET", "/", {200, "<html><body>whisper.cpp server</body></html>"});
}

void StandInWhisperServer::serveWhisperCpp() {
    runtime_.respondWith("POST", "/inference", [this](const FakeModelRuntime::Request& request) {
        return answer(request);
    });
}

void StandInWhisperServer::answerInOrder(std::vector<Answer> answers) {
    // Replaces the answers still queued instead of adding to them.
    answers_.assign(answers.begin(), answers.end());
}

void StandInWhisperServer::answerUploadOfLength(qsizetype samples, Answer answer) {
    answersByLength_.insert(samples, std::move(answer));
}

FakeModelRuntime::Response StandInWhisperServer::answer(const FakeModelRuntime::Request& request) {
    uploads_.push_back(parseForm(request));
    const std::optional<WavFormat> format = wavFormat(uploads_.back().wav);
    Answer chosen = fallback_;
    // An answer chosen by length stays in place for later uploads and leaves the queue untouched.
    if (format && answersByLength_.contains(format->samples)) {
        chosen = answersByLength_.value(format->samples);
    } else if (!answers_.empty()) {
        chosen = answers_.front();
        answers_.pop_front();
    }
    // The chosen text is sent with status 200 only; any other status gets the fixed error body.
    const QByteArray body =
        chosen.status == 200
            ? QJsonDocument(QJsonObject{{QStringLiteral("text"), chosen.text}}).toJson()
            : QByteArray(R"({"error":{"message":"the stand-in was told to fail"}})");
    FakeModelRuntime::Response response;
    response.status = chosen.status;
    response.body = body;
    response.delay = chosen.delay;
    return response;
}

std::optional<StandInWhisperServer::WavFormat>
StandInWhisperServer::wavFormat(const QByteArray& wav) {
    // Accepts just the plain layout, with the data chunk straight after a 16-byte format chunk; a
    // file with other chunks between them gives nothing.
    if (wav.size() < 44 || !wav.startsWith("RIFF") || wav.mid(8, 8) != "WAVEfmt " ||
        wav.mid(36, 4) != "data")
        return std::nullopt;
    // Read from a copy of the header: GCC's bounds analysis cannot see the size check above
    // through QByteArray's shared empty buffer.
    std::array<unsigned char, 44> header{};
    std::copy_n(wav.constData(), header.size(), header.begin());
    // WAV numbers are little-endian: the bytes 0x80 0x3E make 0x3E80, which is 16000.
    const auto u16 = [&header](std::size_t offset) {
        return static_cast<quint16>(header[offset] | header[offset + 1] << 8);
    };
    const auto u32 = [&header, &u16](std::size_t offset) {
        return static_cast<quint32>(u16(offset) | quint32(u16(offset + 2)) << 16);
    };
    // Format 1 is PCM. Both stored sizes must fit the real length, so a 100-byte file has to state
    // 92 and 56; a cut-off upload is refused.
    if (u16(20) != 1 || u32(4) != quint32(wav.size() - 8) || u32(40) != quint32(wav.size() - 44))
        return std::nullopt;
    WavFormat format;
    format.channels = u16(22);
    format.sampleRate = static_cast<int>(u32(24));
    format.bitsPerSample = u16(34);
    // Samples are counted per channel: 16-bit mono has 2 bytes a frame, so a file of 32044 bytes
    // holds 16000. A frame size of zero gives 0 samples instead of a division by zero.
    const int frameBytes = format.channels * format.bitsPerSample / 8;
    format.samples = frameBytes > 0 ? (wav.size() - 44) / frameBytes : 0;
    return format;
}

} // namespace ParloTesting

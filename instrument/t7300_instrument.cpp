#include "instrument/t7300_instrument.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>

#include "common/format.h"
#include "common/utf16.h"

namespace wl {
namespace {

constexpr uint32_t kHelloTimeoutMs = 5000;
constexpr uint32_t kHelloPauseMs = 500;
constexpr uint32_t kReplyTimeoutMs = 1000;
constexpr uint32_t kBlockSilenceMs = 2000;
constexpr uint32_t kRoutesEraseMs = 50000;
constexpr uint32_t kDataEraseMs = 80000;
constexpr uint32_t kPieceAckMs = 1000;
constexpr uint32_t kLargestRead = 1024;
constexpr uint32_t kVersionSize = 128;
constexpr uint32_t kHeaderReplySize = 16;

bool StartsWith(const uint8_t* bytes, uint32_t count, std::string_view word) {
    return count >= word.size() && std::memcmp(bytes, word.data(), word.size()) == 0;
}

// The hexadecimal number at the start of `text`, ending at the first other character; nullopt
// without digits. Saturates instead of overflowing.
std::optional<uint64_t> ParseHex(const char* text, size_t size) {
    uint64_t value = 0;
    size_t digits = 0;
    for (; digits < size; ++digits) {
        const char c = text[digits];
        uint64_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint64_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint64_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint64_t>(c - 'a' + 10);
        } else {
            break;
        }
        value = value > (UINT64_MAX >> 4) ? UINT64_MAX : (value << 4) | digit;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return value;
}

// The number after "BLK:" in a reply.
std::optional<uint64_t> BlockNumber(const uint8_t* reply, uint32_t count) {
    return ParseHex(reinterpret_cast<const char*>(reply) + 4, count - 4);
}

void Report(I_InfoWnd* progress, double percent) {
    if (progress != nullptr) {
        progress->SetProgress(percent);
    }
}

void Begin(I_InfoWnd* progress, const StageStart& stage) {
    if (progress != nullptr) {
        progress->BeginStage(stage);
    }
}

// The bar moves through an erase at most this often.
constexpr uint32_t kWaitReportMs = 100;

// Holds the operation's sink for the protocol's inner steps while the operation runs.
class SinkInUse {
  public:
    SinkInUse(I_InfoWnd*& slot, I_InfoWnd* sink) : slot_(slot) { slot_ = sink; }
    ~SinkInUse() { slot_ = nullptr; }
    SinkInUse(const SinkInUse&) = delete;
    SinkInUse& operator=(const SinkInUse&) = delete;

  private:
    I_InfoWnd*& slot_;
};

}  // namespace

CT7300Instrument::CT7300Instrument(IFtdiDriver& driver, Clock& clock, ITraceSink& trace)
    : clock_(clock), ftdi_(driver, clock, trace) {}

CT7300Instrument::~CT7300Instrument() = default;

bool CT7300Instrument::Transact(std::string_view command, uint8_t* reply, uint32_t& count,
                                bool terminator, uint32_t timeoutMs, I_InfoWnd* progress,
                                double from, double to) {
    const uint32_t wanted = count;
    count = 0;
    uint32_t start = clock_.TickCount();
    if (!ftdi_.HasHandle() ||
        !ftdi_.SendCommand(command.data(), static_cast<uint32_t>(command.size()))) {
        // A converter pulled out is not waited for: the operator is told at once.
        if (!ftdi_.ConverterGone()) {
            clock_.Sleep(kUnsentCommandPauseMs);
        }
        return false;
    }
    const uint32_t readSize = terminator ? 1 : kLargestRead;
    while (count < wanted) {
        // The time-out counts from the last byte received.
        if (clock_.TickCount() - start >= timeoutMs) {
            break;
        }
        // Stopped between two reads: the caller ends communication mode.
        if (StopAsked(progress_)) {
            return false;
        }
        uint32_t got = 0;
        if (!ftdi_.Read(reply + count, std::min(readSize, wanted - count), got)) {
            return false;
        }
        count += got;
        if (terminator && got > 0 && reply[count - 1] == ';') {
            break;
        }
        if (got > 0) {
            if (!terminator) {
                Report(progress, static_cast<double>(count) / wanted * (to - from) + from);
                if (progress != nullptr) {
                    progress->SetStageBytes(count);
                }
            }
            start = clock_.TickCount();
        } else {
            std::this_thread::yield();
        }
    }
    return true;
}

bool CT7300Instrument::IsConnected() {
    if (ftdi_.HasHandle() && ftdi_.LastStatus() == ft::kOk) {
        return true;
    }
    const uint32_t now = clock_.TickCount();
    if (now - lastProbe_ < kProbeIntervalMs) {
        return lastAnswer_;
    }
    lastProbe_ = now;
    lastRefusal_.reset();
    for (const InstrumentModel& row : kInstrumentModels) {
        if (ftdi_.Open(std::string(row.usbDescription), row.baud)) {
            lastAnswer_ = true;
            return true;
        }
        // The first converter found but refused is the one to tell the user of.
        if (!lastRefusal_) {
            lastRefusal_ = ftdi_.LastRefusal();
        }
    }
    lastAnswer_ = false;
    return false;
}

void CT7300Instrument::EndCommunication() {
    uint8_t reply[8] = {};
    uint32_t count = 7;
    Transact("STP;", reply, count, true, kReplyTimeoutMs);
}

bool CT7300Instrument::Connect(I_InfoWnd* progress) {
    const SinkInUse sink(progress_, progress);
    StageStart connecting;
    connecting.stage = ProgressStage::kConnecting;
    connecting.aheadKnown = false;
    Begin(progress, connecting);
    for (const InstrumentModel& row : kInstrumentModels) {
        if (StopAsked(progress)) {
            return false;
        }
        if (!ftdi_.Open(std::string(row.usbDescription), row.baud)) {
            continue;
        }
        modelCode_ = row.modelCode;
        baud_ = row.baud;
        Report(progress, 10);
        uint8_t reply[8] = {};
        uint32_t count = 7;
        bool ok = Transact(";", reply, count, true, kHelloTimeoutMs) && count >= 1;
        if (ok) {
            clock_.Sleep(kHelloPauseMs);
            std::memset(reply, 0, sizeof reply);
            count = 4;
            ok = Transact("COM;", reply, count, true, kHelloTimeoutMs) && count == 4 &&
                 StartsWith(reply, count, "ACK;");
        }
        std::u16string version;
        if (ok) {
            Report(progress, 20);
            ok = ReadVersion(version);
        }
        if (!ok) {
            EndCommunication();
            ftdi_.Close();
            continue;
        }
        version_ = version;
        if (modelCode_ == 1 && version.find(u"ML") != std::u16string::npos) {
            modelCode_ = kModelGresa;
        }
        Report(progress, 30);
        return true;
    }
    return false;
}

bool CT7300Instrument::ReadVersion(std::u16string& version) {
    uint8_t reply[kVersionSize] = {};
    uint32_t count = kVersionSize;
    if (!Transact("VER;", reply, count, true, kReplyTimeoutMs) || count == 0) {
        return false;
    }
    version.clear();
    // 8-bit text: each byte is its own code point.
    for (uint32_t i = 0; i < count && reply[i] != 0; ++i) {
        version.push_back(static_cast<char16_t>(reply[i]));
    }
    return true;
}

bool CT7300Instrument::Disconnect() {
    EndCommunication();
    ftdi_.Close();
    return true;
}

double CT7300Instrument::LineBytesPerSecond() const {
    // Eight data bits between a start and a stop bit.
    return static_cast<double>(baud_) / 10.0;
}

bool CT7300Instrument::WaitForAck(uint32_t timeoutMs, double from, double to) {
    const uint32_t start = clock_.TickCount();
    uint32_t reported = start;
    for (;;) {
        if (StopAsked(progress_)) {
            return false;
        }
        const uint32_t waited = clock_.TickCount() - start;
        if (from >= 0 && clock_.TickCount() - reported >= kWaitReportMs) {
            reported = clock_.TickCount();
            Report(progress_, from + (to - from) * std::min(1.0, static_cast<double>(waited) /
                                                                   static_cast<double>(timeoutMs)));
        }
        uint8_t reply[4] = {};
        uint32_t got = 0;
        ftdi_.Read(reply, 4, got);  // a failing read is just no acknowledgement
        if (got == 4 && StartsWith(reply, got, "ACK;")) {
            return true;
        }
        // A read that failed closed the converter: through it no acknowledgement can come, so an
        // erase is not waited out for 50 or 80 s after the converter was pulled out.
        if (!ftdi_.HasHandle()) {
            return false;
        }
        clock_.Sleep(1);
        if (clock_.TickCount() - start >= timeoutMs) {
            return false;
        }
    }
}

bool CT7300Instrument::DownloadData(std::vector<uint8_t>& route, std::vector<uint8_t>& data,
                                    I_InfoWnd* progress, double from, double to) {
    const SinkInUse sink(progress_, progress);
    if (!IsConnected()) {
        return false;
    }
    const double mid = (from + to) * 0.5;
    // The data block's length is told only once it is asked for: until then the work ahead is
    // unknown.
    if (!ReceiveBlock("TXR;", route, progress, from, mid, ProgressStage::kReadingRoute, true)) {
        return false;
    }
    return ReceiveBlock("TXD;", data, progress, mid, to, ProgressStage::kReadingData, false);
}

bool CT7300Instrument::ReceiveBlock(std::string_view command, std::vector<uint8_t>& block,
                                    I_InfoWnd* progress, double a, double b, ProgressStage stage,
                                    bool moreAhead) {
    StageStart reading;
    reading.stage = stage;
    reading.bytesPerSecond = LineBytesPerSecond();
    reading.aheadKnown = !moreAhead;
    Begin(progress, reading);
    const double c = (b - a) / 10 + a;
    uint8_t header[kHeaderReplySize + 1] = {};
    uint32_t count = kHeaderReplySize;
    if (!Transact(command, header, count, true, kReplyTimeoutMs, progress, a, c) || count < 5 ||
        !StartsWith(header, count, "BLK:")) {
        return false;
    }
    const std::optional<uint64_t> length = BlockNumber(header, count);
    if (!length) {
        return false;
    }
    if (*length == 0) {
        return true;
    }
    if (*length > kLargestBlock) {
        return false;
    }
    reading.totalBytes = *length;
    Begin(progress, reading);
    try {
        block.resize(static_cast<size_t>(*length));
    } catch (const std::bad_alloc&) {
        block.clear();
        return false;
    }
    uint32_t received = static_cast<uint32_t>(*length);
    if (!Transact("ACK;", block.data(), received, false, kBlockSilenceMs, progress, c, b) ||
        received != *length) {
        block.clear();
        block.shrink_to_fit();
        return false;
    }
    return true;
}

bool CT7300Instrument::Erase(const char* command, uint32_t busyMs, const StageStart& stage,
                             double from, double to) {
    Begin(progress_, stage);
    Report(progress_, from);
    uint8_t reply[5] = {};
    uint32_t count = 4;
    if (!Transact(command, reply, count, true, kReplyTimeoutMs)) {
        return false;
    }
    if (count == 4 && StartsWith(reply, count, "ACK;")) {
        return true;
    }
    return count == 4 && StartsWith(reply, count, "BSY;") && WaitForAck(busyMs, from, to);
}

bool CT7300Instrument::UploadRoutes(const uint8_t* block, uint32_t length, I_InfoWnd* progress,
                                    double from, double to) {
    const SinkInUse sink(progress_, progress);
    // The last moment at which stopping leaves the instrument as it was.
    if (StopAsked(progress)) {
        return false;
    }
    if (progress != nullptr) {
        progress->SetStoppingLeavesInstrumentEmpty(true);
    }
    // The bar gives each step its share of the longest time it may take: the erases their
    // maxima, the block its time on the line.
    const double rate = LineBytesPerSecond() > 0 ? LineBytesPerSecond() : 1;
    const double sendMs = static_cast<double>(length) / rate * 1000.0;
    const double totalMs = kRoutesEraseMs + kDataEraseMs + sendMs;
    const double routesEnd = from + (to - from) * kRoutesEraseMs / totalMs;
    const double dataEnd = routesEnd + (to - from) * kDataEraseMs / totalMs;

    StageStart erasing;
    erasing.stage = ProgressStage::kErasingRoutes;
    erasing.longestMs = kRoutesEraseMs;
    erasing.aheadLongestMs = kDataEraseMs;
    erasing.aheadBytes = length;
    erasing.aheadBytesPerSecond = rate;
    if (!Erase("CLR;", kRoutesEraseMs, erasing, from, routesEnd)) {
        return false;
    }
    erasing.stage = ProgressStage::kErasingData;
    erasing.longestMs = kDataEraseMs;
    erasing.aheadLongestMs = 0;
    if (!Erase("CLD;", kDataEraseMs, erasing, routesEnd, dataEnd)) {
        return false;
    }
    StageStart sending;
    sending.stage = ProgressStage::kSendingRoute;
    sending.totalBytes = length;
    sending.bytesPerSecond = rate;
    Begin(progress, sending);
    Report(progress, dataEnd);
    return SendBlock(block, length, dataEnd, to);
}

bool CT7300Instrument::SendBlock(const uint8_t* block, uint32_t length, double from, double to) {
    const std::string header = Utf16ToUtf8(Format("%s:%X;", {u"RXR", length}));
    uint8_t reply[kHeaderReplySize + 1] = {};
    uint32_t count = kHeaderReplySize;
    if (!Transact(header, reply, count, true, kReplyTimeoutMs) || count < 5 ||
        !StartsWith(reply, count, "BLK:")) {
        return false;
    }
    const std::optional<uint64_t> announced = BlockNumber(reply, count);
    if (!announced) {
        return false;
    }
    const uint32_t pieceSize = static_cast<uint32_t>(std::min<uint64_t>(*announced, UINT32_MAX));
    // An instrument that takes pieces of no bytes would never take the block: the upload has
    // failed, however long it keeps acknowledging.
    if (pieceSize == 0 && length != 0) {
        return false;
    }
    uint32_t sent = 0;
    while (sent < length) {
        const uint32_t piece = std::min(length - sent, pieceSize);
        if (!ftdi_.Send(block + sent, piece)) {
            return RecoverFailedPiece(piece);
        }
        sent += piece;
        if (!WaitForAck(kPieceAckMs)) {
            return false;
        }
        if (progress_ != nullptr) {
            progress_->SetStageBytes(sent);
            progress_->SetProgress(from + (to - from) * static_cast<double>(sent) / length);
        }
    }
    return true;
}

bool CT7300Instrument::RecoverFailedPiece(uint32_t bound) {
    // Filler bytes let the instrument finish the piece it counts on; they are bounded by the
    // piece's length, so an instrument that keeps taking bytes cannot hold the upload forever.
    // Recovery never makes the upload succeed: the piece is lost.
    const uint8_t filler = '0';
    uint32_t attempts = 0;
    for (;;) {
        while (attempts < std::max<uint32_t>(bound, 1) && ftdi_.Send(&filler, 1)) {
            ++attempts;
        }
        if (attempts >= std::max<uint32_t>(bound, 1)) {
            return false;
        }
        ++attempts;  // the failed write counts too
        if (!WaitForAck(kPieceAckMs)) {
            return false;
        }
    }
}

}  // namespace wl

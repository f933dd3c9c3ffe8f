// The journal benchmark: what keeping a transfer costs (an append, flushed to the device) and
// what reading a full journal costs (ReadAll of a file at its rotation size), in a folder on the
// disk that is measured. wayload-journal-bench FOLDER [APPENDS]; FOLDER is made and left behind.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/utf16.h"
#include "journal/transfer_journal.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A download of an analyzer with 20 data sets, as an operator's usual day brings.
wl::JournalEntry TypicalEntry(int number) {
    wl::JournalEntry entry;
    entry.time = wl::WallClockNow();
    wl::TransferReport& report = entry.report;
    report.instrument = {"analyzer", "TKB", u"TKBMax", u"TKB_0001", ""};
    report.file = "/home/operator/Measurements/plant-north-" + std::to_string(number) + ".rdx";
    for (int set = 1; set <= 20; ++set) {
        wl::ItemReport item;
        item.name = wl::Utf8ToUtf16("Pump station " + std::to_string(set) + " - bearing DE");
        item.kind = 2;
        item.bytes = 180000 + static_cast<uint64_t>(set) * 731;
        item.fingerprint = "9f2c4e1a7b3d5f60" + std::to_string(set);
        report.items.push_back(item);
        report.bytes += item.bytes;
    }
    report.seconds = 12.5;
    report.closingText = u"20 data sets were exported.";
    return entry;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wayload-journal-bench FOLDER [APPENDS]\n");
        return 2;
    }
    const std::filesystem::path folder = wl::Utf8ToPath(argv[1]);
    const int appends = argc > 2 ? std::atoi(argv[2]) : 300;
    wl::TransferJournal journal(folder);
    std::error_code ignored;
    std::filesystem::remove(journal.file(), ignored);
    std::filesystem::remove(journal.olderFile(), ignored);

    std::vector<double> each;
    for (int number = 0; number < appends; ++number) {
        const wl::JournalEntry entry = TypicalEntry(number);
        const Clock::time_point start = Clock::now();
        if (const auto reason = journal.Append(entry)) {
            std::fprintf(stderr, "%s\n", wl::Utf16ToUtf8(*reason).c_str());
            return 1;
        }
        each.push_back(MillisSince(start));
    }
    std::sort(each.begin(), each.end());
    double total = 0;
    for (const double millis : each) {
        total += millis;
    }
    std::printf("append: %d entries of %zu bytes, mean %.3f ms, median %.3f ms, 95%% %.3f ms\n",
                appends, wl::EncodeJournalLine(TypicalEntry(0)).size() + 1, total / appends,
                each[each.size() / 2], each[each.size() * 95 / 100]);

    // A journal just below its rotation size, written directly.
    {
        std::ofstream out(journal.file(), std::ios::binary | std::ios::trunc);
        uint64_t size = 0;
        for (int number = 0;; ++number) {
            const std::string line = wl::EncodeJournalLine(TypicalEntry(number)) + "\n";
            if (size + line.size() > wl::TransferJournal::kRotateBytes) {
                break;
            }
            out << line;
            size += line.size();
        }
    }
    for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        const size_t entries = journal.ReadAll().size();
        std::printf("read all: %zu entries, %llu bytes, %.1f ms\n", entries,
                    static_cast<unsigned long long>(std::filesystem::file_size(journal.file())),
                    MillisSince(start));
    }
    return 0;
}

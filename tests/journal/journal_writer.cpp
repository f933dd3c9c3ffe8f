// Appends numbered entries to a journal as fast as it can, for the test of two programs writing
// at once: journal_writer FOLDER NAME COUNT appends COUNT entries, each with one item, named
// "NAME-1" to "NAME-COUNT" in order. Exits 1 when an entry could not be kept.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/utf16.h"
#include "journal/transfer_journal.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: journal_writer FOLDER NAME COUNT\n");
        return 2;
    }
    wl::TransferJournal journal(wl::Utf8ToPath(argv[1]));
    const std::string name = argv[2];
    const int count = std::atoi(argv[3]);
    for (int number = 1; number <= count; ++number) {
        wl::JournalEntry entry;
        entry.time = wl::WallClockNow();
        wl::ItemReport item;
        item.name = wl::Utf8ToUtf16(name + "-" + std::to_string(number));
        entry.report.items.push_back(item);
        if (const auto reason = journal.Append(entry)) {
            std::fprintf(stderr, "%s\n", wl::Utf16ToUtf8(*reason).c_str());
            return 1;
        }
    }
    return 0;
}

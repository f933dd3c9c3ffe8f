#include "transfer/analyzer_presence.h"

#include "common/format.h"
#include "common/utf16.h"
#include "fs/volume_identity.h"
#include "locale/program_texts.h"
#include "transfer/transfer_messages.h"

namespace wl {

bool AnalyzerStillThere(const DetectedInstrument& analyzer) {
    if (!analyzer.volume) {
        return true;
    }
    // Asked anew each time: the root may now be a bare folder of another file system.
    return VolumeIdentityOf(analyzer.volume->root) == analyzer.volume->identity;
}

void ShowAnalyzerGone(ITransferUi& ui, const DetectedInstrument& analyzer) {
    const std::u16string root =
        PathToUtf16(analyzer.volume ? analyzer.volume->root : analyzer.drivePath);
    const std::u16string& gone = ProgramTextTable().AnalyzerGone;
    ShowError(ui, Format("%s\r\n%s", {gone, root}), root, gone);
}

}  // namespace wl
